/*
 * Keeps received bytes across calls and cuts whole frames out of them. It drops everything before
 * a start marker and waits until a full frame's length has arrived. If the end marker is in place
 * it takes the frame, otherwise it skips one byte and searches again.
 */
#include "FrameAssembler.h"

#include "link/SerialFrame.h"

QList<QByteArray> FrameAssembler::feed(QByteArrayView bytes)
{
    QList<QByteArray> frames;
    FBuffer.append(bytes);
    for (;;) {
        const qsizetype start = FBuffer.indexOf(SerialFrame::Start);
        if (start < 0) {
            FBuffer.clear();
            break;
        }
        FBuffer.remove(0, start);
        if (FBuffer.size() < SerialFrame::CompleteSize)
            break;
        if (FBuffer.at(SerialFrame::CompleteSize - 1) == SerialFrame::End) {
            frames.append(FBuffer.left(SerialFrame::CompleteSize));
            FBuffer.remove(0, SerialFrame::CompleteSize);
        } else {
            FBuffer.remove(0, 1);
        }
    }
    return frames;
}
