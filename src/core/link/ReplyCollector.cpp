/*
 * Accumulates one reply into a zero-filled buffer of SerialFrame::BufferSize. Once a reply is
 * complete, every later chunk is ignored until reset().
 */
#include "ReplyCollector.h"

#include <cstring>

ReplyCollector::ReplyCollector() : FBuffer(SerialFrame::BufferSize, '\0') {}

void ReplyCollector::reset()
{
    FBuffer.fill('\0');
    FCollected = 0;
    FState = Nothing;
    FReplyCode = 0;
}

void ReplyCollector::feed(QByteArrayView chunk)
{
    if (FState == Complete || chunk.isEmpty())
        return;
    const auto first = static_cast<quint8>(chunk.at(0));
    // Only a reply's first chunk can be a bare acknowledgement or refusal. The rest of that chunk
    // is dropped.
    if (FState == Nothing && (first == Acknowledge || first == Refusal)) {
        FBuffer[0] = chunk.at(0);
        FCollected = 1;
        FReplyCode = first;
        FState = Complete;
        return;
    }
    const qsizetype room = SerialFrame::BufferSize - FCollected;
    const qsizetype taken = qMin(room, chunk.size());
    std::memcpy(FBuffer.data() + FCollected, chunk.data(), static_cast<size_t>(taken));
    FCollected += static_cast<int>(taken);
    FState = FCollected >= SerialFrame::CompleteSize ? Complete : Arriving;
}
