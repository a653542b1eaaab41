/*
 * Encodes and splits messages of the server exchange. format() puts the 8-byte header before the
 * text, and parse() walks a receive buffer by the messages' length fields.
 */
#include "ExchangeMessage.h"

#include "config/TextRules.h"

namespace ExchangeMessage {

QByteArray format(qint32 code, QByteArrayView text)
{
    // For example, code 202 with a 10-byte text gives "  18 202" followed by the text.
    // rightJustified never truncates, so a number over 4 digits widens its field.
    QByteArray out = QByteArray::number(text.size() + HeaderSize).rightJustified(4, ' ');
    out += QByteArray::number(code).rightJustified(4, ' ');
    out += text;
    return out;
}

namespace {

TIPData message(QByteArrayView bytes)
{
    TIPData data;
    // Callers pass at least HeaderSize bytes; a header field that is not a number reads as 0.
    data.length = TextRules::toIntDef(bytes.first(4), 0);
    data.code = TextRules::toIntDef(bytes.sliced(4, 4), 0);
    data.text = bytes.sliced(HeaderSize).toByteArray();
    return data;
}

} // namespace

Parsed parse(QByteArrayView received)
{
    Parsed parsed;
    while (received.size() - parsed.consumed >= HeaderSize) {
        const QByteArrayView rest = received.sliced(parsed.consumed);
        const int length = TextRules::toIntDef(rest.first(4), 0);
        // An unusable length takes everything that is left as one message, and all of it is
        // consumed.
        if (length < HeaderSize || length > MaxSize) {
            parsed.messages.append(message(rest));
            parsed.consumed = received.size();
            break;
        }
        // An incomplete message stays unconsumed until more bytes arrive.
        if (rest.size() < length)
            break;
        parsed.messages.append(message(rest.first(length)));
        parsed.consumed += length;
    }
    return parsed;
}

} // namespace ExchangeMessage
