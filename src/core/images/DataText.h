#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Reading and writing the PC-side text files that images are built from.
namespace DataText {

// Lines ending in CR LF, LF or a lone CR; a last line without an ending still counts.
QByteArrayList splitLines(QByteArrayView text);
// The same lines as views into text, with their line numbers from 1.
template<typename Visit>
void forEachLine(QByteArrayView text, Visit visit)
{
    qsizetype start = 0;
    qint64 number = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        visit(text.sliced(start, i - start), ++number);
        if (c == '\r' && i + 1 < size && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        visit(text.sliced(start), ++number);
}

// The text without leading and trailing blanks (bytes up to 0x20), as a view.
inline QByteArrayView trimmedView(QByteArrayView text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && static_cast<unsigned char>(*begin) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(end[-1]) <= 0x20)
        --end;
    return QByteArrayView(begin, end - begin);
}

std::optional<int> parseIntegerSlow(QByteArrayView trimmed);

// An integer under the system's text rules (see TextRules::parseInteger), without copying.
// Plain decimal numbers, by far the most common, are read here; hexadecimal prefixes and odd
// forms go the full way.
inline std::optional<int> parseInteger(QByteArrayView text)
{
    const QByteArrayView t = trimmedView(text);
    const char* p = t.data();
    const char* end = p + t.size();
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    if (p < end && end - p <= 9) {
        int value = 0;
        while (p < end && *p >= '0' && *p <= '9')
            value = value * 10 + (*p++ - '0');
        if (p == end)
            return negative ? -value : value;
    }
    return parseIntegerSlow(t);
}

// The bytes of a text file in the legacy code page (FileRead::readText): a byte-order mark is
// decoded. Throws ImageBuildError, with the line, when the file cannot be read or is not text.
QByteArray readFile(const QString& path);
QByteArrayList readLines(const QString& path);
// The same check and decoding for the bytes of path read already.
QByteArray text(const QByteArray& bytes, const QString& path);

// Lines joined by CR LF, each ended by one.
QByteArray joinLines(const QByteArrayList& lines);

// Optional blanks around, sign, digits, one ".", optional exponent; "." whatever the locale.
std::optional<double> parseDecimal(QByteArrayView text);

// The general format of a real: at most 15 significant digits, "." as separator.
QByteArray formatGeneral(double value);
// printf's "%W.Pf" with "." as separator whatever the locale.
QByteArray formatFixed(double value, int width, int precision);

// Round to nearest, ties to even; values beyond the 64-bit range are clamped, not-a-number is 0.
qint64 roundEven(double value);
// Drop the fraction toward zero, with the same guards.
qint64 truncate(double value);

} // namespace DataText
