/*
 * Reads, splits and joins the line-based text files that images are built from, and converts
 * numbers between text and binary with "." as the separator whatever the locale. readFile and text
 * either return the bytes unchanged or decode them through FileRead, and any failure becomes an
 * ImageBuildError. readLines passes the result to splitLines. parseDecimal takes an exact fast
 * path for short plain decimals and falls back to std::from_chars. roundEven and truncate share
 * one clamp into the 64-bit range.
 */
#include "DataText.h"

#include "ImageBuildError.h"

#include "config/FileRead.h"
#include "config/TextRules.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace DataText {

QByteArrayList splitLines(QByteArrayView text)
{
    QByteArrayList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        // A CR LF pair ends one line, not two, because the index then skips the LF: "a\r\n\r\nb"
        // gives "a", "", "b".
        lines.append(text.sliced(start, i - start).toByteArray());
        if (c == '\r' && i + 1 < size && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Text that ends in a line break adds no empty last line, and empty text gives an empty list.
    if (start < size)
        lines.append(text.sliced(start).toByteArray());
    return lines;
}

std::optional<int> parseIntegerSlow(QByteArrayView trimmed)
{
    return TextRules::parseInteger(trimmed);
}

QByteArray readFile(const QString& path)
{
    FileRead::Problem problem;
    std::optional<QByteArray> text = FileRead::readText(path, FileRead::DataLimit, &problem);
    if (!text)
        throw ImageBuildError(path, problem.line, problem.key, problem.detail.toUtf8());
    return std::move(*text);
}

QByteArray text(const QByteArray& bytes, const QString& path)
{
    // Without a byte-order mark and without a NUL byte the bytes are the text: no copy.
    const bool marked = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!marked && !bytes.contains('\0'))
        return bytes;
    FileRead::Problem problem;
    std::optional<QByteArray> decoded = FileRead::decodeText(bytes, &problem);
    if (!decoded)
        throw ImageBuildError(path, problem.line, problem.key, problem.detail.toUtf8());
    return std::move(*decoded);
}

QByteArrayList readLines(const QString& path)
{
    return splitLines(readFile(path));
}

QByteArray joinLines(const QByteArrayList& lines)
{
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + "\r\n";
    return text;
}

std::optional<double> parseDecimal(QByteArrayView text)
{
    const QByteArrayView t = trimmedView(text);
    qsizetype i = 0;
    const qsizetype n = t.size();
    auto isDigit = [&](qsizetype at) { return at < n && t[at] >= '0' && t[at] <= '9'; };
    if (i < n && (t[i] == '+' || t[i] == '-'))
        ++i;
    // The sign is skipped here and applied at the end, so std::from_chars below, which refuses a
    // leading "+", sees only the number.
    const qsizetype numberStart = i;
    qsizetype digits = 0;
    qsizetype fractionDigits = 0;
    quint64 whole = 0; // the digits as one number, while there are at most 15 of them
    while (isDigit(i)) {
        whole = whole * 10 + static_cast<quint64>(t[i++] - '0');
        ++digits;
    }
    if (i < n && t[i] == '.') {
        ++i;
        while (isDigit(i)) {
            whole = whole * 10 + static_cast<quint64>(t[i++] - '0');
            ++digits;
            ++fractionDigits;
        }
    }
    // At least one digit on either side of the point is needed: "1." and ".5" pass, while a lone
    // "." or sign does not.
    if (digits == 0)
        return std::nullopt;
    const bool exponent = i < n && (t[i] == 'e' || t[i] == 'E');
    if (exponent) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (!isDigit(i))
            return std::nullopt;
        while (isDigit(i))
            ++i;
    }
    if (i != n)
        return std::nullopt;
    const bool negative = numberStart > 0 && t[0] == '-';
    // Up to 15 digits and no exponent: the digits as a whole number are exact, and so is the
    // power of ten, so one division gives the nearest double, the value the full reading gives.
    constexpr double PowersOfTen[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };
    if (!exponent && digits <= 15) {
        // "-12.5": whole is 125 and fractionDigits is 1, so 125 / 10 gives 12.5, which is then
        // negated.
        const double value = static_cast<double>(whole) / PowersOfTen[fractionDigits];
        return negative ? -value : value;
    }
    double value = 0;
    const char* first = t.constData() + numberStart;
    const auto [end, error] = std::from_chars(first, t.constData() + n, value);
    // Out-of-range or infinite results are refused rather than returned.
    if (error != std::errc() || end != t.constData() + n || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

QByteArray formatGeneral(double value)
{
    // "%.15g": 15 significant digits, trailing zeros dropped, an exponent only for large or tiny values.
    char buffer[64];
    // 0.1 gives "0.1" and 1e20 gives "1e+20"; 64 bytes hold any 15-digit form of a double.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return QByteArray(buffer, written.ptr - buffer);
}

QByteArray formatFixed(double value, int width, int precision)
{
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    // When the digits do not fit the 400-byte buffer, the field comes back as width blanks.
    if (written.ec != std::errc())
        return QByteArray(width, ' ');
    QByteArray text(buffer, written.ptr - buffer);
    // Padding only widens: (3.14159, 8, 2) gives "    3.14", and a longer number is kept whole.
    if (text.size() < width)
        text.prepend(QByteArray(width - text.size(), ' '));
    return text;
}

namespace {

qint64 clampToInt64(double value)
{
    // Not-a-number has no integer to map to, so it becomes 0.
    if (std::isnan(value))
        return 0;
    // Any magnitude from 9.2e18, just under 2^63, goes to the limit, so the cast below only sees
    // values the 64-bit range can hold.
    if (value >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

} // namespace

qint64 roundEven(double value)
{
    // std::nearbyint rounds in the default mode, to nearest with ties to even.
    return clampToInt64(std::nearbyint(value));
}

qint64 truncate(double value)
{
    // -2.7 gives -2 and 2.7 gives 2.
    return clampToInt64(std::trunc(value));
}

} // namespace DataText
