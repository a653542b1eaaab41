#pragma once

#include "SerialFrame.h"

#include <QByteArray>
#include <QByteArrayView>

// Collects the bytes of one reply, from a serial line (chunk by chunk) or a UDP datagram:
// a first chunk starting with 0x02 (acknowledgement) or 0x55 (refusal) is a complete reply by
// itself; anything else is a data reply, complete once SerialFrame::CompleteSize bytes are in.
// Bytes beyond SerialFrame::BufferSize are dropped, and so is anything after completion.
class ReplyCollector
{
public:
    static constexpr quint8 Acknowledge = 0x02;
    static constexpr quint8 Refusal = 0x55;

    enum State { Nothing = -1, Arriving = 0, Complete = 1 };

    ReplyCollector();

    void reset();
    void feed(QByteArrayView chunk);

    State state() const { return FState; }
    // 0x02, 0x55, or 0 for a data reply.
    quint8 replyCode() const { return FReplyCode; }
    // The bytes collected so far (at most BufferSize).
    QByteArrayView bytes() const { return QByteArrayView(FBuffer.constData(), FCollected); }
    // The whole zero-padded buffer, for decoding a fixed-size reply.
    const QByteArray& buffer() const { return FBuffer; }

private:
    QByteArray FBuffer;
    int FCollected = 0;
    State FState = Nothing;
    quint8 FReplyCode = 0;
};
