/*
 * Converts between a scale's address text and the 32-bit scale number. An IP text is split into
 * four dotted parts, each an integer folded in by value * 256 + part. Any other text is parsed as
 * one integer of at most 8 characters.
 */
#include "ScaleNumber.h"

#include "config/TextRules.h"

std::optional<qint32> parseScaleAddress(const QByteArray& text, bool isIP)
{
    if (!isIP) {
        if (text.size() > 8)
            return std::nullopt;
        return TextRules::parseInteger(text);
    }
    if (text.size() < 8 || text.size() > 16)
        return std::nullopt;
    // The appended dot lets the fourth part end at a dot like the others.
    const QByteArray rest = text + '.';
    qint64 value = 0;
    qsizetype start = 0;
    for (int part = 0; part < 4; ++part) {
        const qsizetype dot = rest.indexOf('.', start);
        if (dot < 0)
            return std::nullopt;
        const QByteArray piece = rest.mid(start, dot - start);
        if (piece.isEmpty() || piece.size() > 3)
            return std::nullopt;
        const std::optional<int> number = TextRules::parseInteger(piece);
        if (!number)
            return std::nullopt;
        value = value * 256 + *number;
        start = dot + 1;
    }
    return static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(value)));
}

qint32 AddressToScaleNo(const QByteArray& text, bool isIP)
{
    return parseScaleAddress(text, isIP).value_or(DefaultScaleNo);
}

QByteArray ScaleNoToAddress(qint32 number, bool asIP)
{
    if (!asIP)
        return QByteArray::number(number);
    // A negative number is read as unsigned, so -1062731510 prints back as 192.168.1.10.
    const auto bits = static_cast<quint32>(number);
    return QByteArray::number(bits >> 24) + '.' + QByteArray::number((bits >> 16) & 0xFF) + '.'
        + QByteArray::number((bits >> 8) & 0xFF) + '.' + QByteArray::number(bits & 0xFF);
}
