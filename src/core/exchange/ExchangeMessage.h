#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// One message of the TCP/IP exchange with the shop server. On the wire it is text in the
// system code page: the total length (text + 8) and the code, each a decimal number
// right-aligned in 4 characters, then the text.
struct TIPData {
    qint32 length = 0;
    qint32 code = 0;
    QByteArray text;

    bool operator==(const TIPData&) const = default;
};

namespace ExchangeMessage {

constexpr int HeaderSize = 8;
// The longest message a server may send: what one read of the exchange takes at most.
constexpr int MaxSize = 256;

enum Code : qint32 {
    RequestPlu = 201,
    PluRecord = 110,
    PluAcknowledge = 202,
    PluEnd = 120,
    SaleRecord = 210,
    SalesEnd = 220,
};

// "%4d%4d%s" of the code and the text.
QByteArray format(qint32 code, QByteArrayView text);

// The messages at the head of what the server has sent so far, and how many bytes they took.
struct Parsed {
    QList<TIPData> messages;
    qsizetype consumed = 0;
};

// Splits what arrived into messages by their length fields, so that two messages that came in
// one read are two messages, and a message that came in parts waits for its rest: bytes after
// the last whole message are not consumed. A header whose length field is not a number from 8
// to MaxSize cannot be split by: everything that arrived becomes that one message, its code and
// text read from it (a code that is not a number reads as 0). Never throws.
Parsed parse(QByteArrayView received);

} // namespace ExchangeMessage
