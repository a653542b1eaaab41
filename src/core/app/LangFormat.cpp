/*
 * Fills values into language texts in two notations. FillMarkers replaces "%1".."%9" by position,
 * and LangFormat applies it to a language-file text. FormatIndexed follows the format-string
 * notation, with optional indexes. Each builds a new string in one left-to-right pass, so an
 * inserted value is never scanned again.
 */
#include "LangFormat.h"

#include "config/LanguageTable.h"

QString FillMarkers(const QString& text, const QStringList& values)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') && i + 1 < text.size()) {
            // "%1" gives index 0. "%0" gives -1 and a non-digit gives -2, so both fail the range
            // check and the "%" is copied as is. "%12" fills "%1" and then copies the "2".
            const int index = text.at(i + 1).digitValue() - 1;
            if (index >= 0 && index < values.size()) {
                result += values.at(index);
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

QString LangFormat(QByteArrayView key, const QStringList& values)
{
    return FillMarkers(GetLangText(key), values);
}

QString FormatIndexed(const QString& text, const QStringList& values)
{
    QString result;
    result.reserve(text.size());
    // next is the value that an unindexed conversion takes: the one after the last value used. So
    // "%1:s %s" takes values 1 and then 2.
    int next = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (text.at(i) != QLatin1Char('%') || i + 1 >= size) {
            result += text.at(i);
            continue;
        }
        if (text.at(i + 1) == QLatin1Char('%')) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        qsizetype at = i + 1;
        int index = -1;
        qsizetype digitsEnd = at;
        while (digitsEnd < size && text.at(digitsEnd).isDigit())
            ++digitsEnd;
        // Digits count as an index only when a ':' follows them. Otherwise they are the width, so
        // "%5d" takes the next value.
        if (digitsEnd > at && digitsEnd < size && text.at(digitsEnd) == QLatin1Char(':')) {
            index = text.mid(at, digitsEnd - at).toInt();
            at = digitsEnd + 1;
        }
        if (at < size && text.at(at) == QLatin1Char('-'))
            ++at;
        while (at < size && text.at(at).isDigit())
            ++at;
        if (at < size && text.at(at) == QLatin1Char('.')) {
            ++at;
            while (at < size && text.at(at).isDigit())
                ++at;
        }
        const bool conversion = at < size && QStringLiteral("dsxXfgenmpuDSFGENMPU").contains(text.at(at));
        const int chosen = index >= 0 ? index : next;
        // Without a conversion letter or a value for it, only the "%" is copied and scanning goes
        // on after it, so the rest stays as written.
        if (!conversion || chosen >= values.size()) {
            result += text.at(i);
            continue;
        }
        result += values.at(chosen);
        next = chosen + 1;
        // Together with the loop's ++i, this moves past the conversion letter.
        i = at;
    }
    return result;
}
