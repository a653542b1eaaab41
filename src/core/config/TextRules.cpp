/*
 * Implements the byte-level text rules: trimming of blank bytes, integer reading in decimal or
 * hexadecimal with 32-bit range checks, and ASCII-only case folding and comparison. Each function
 * works on a view and returns a new array or a value, and none keeps state.
 */
#include "TextRules.h"

#include <limits>

namespace TextRules {

QByteArray trimmed(QByteArrayView text)
{
    // Both ends move inward past blank bytes. An empty or all-blank text gives an empty array,
    // because begin meets end.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toByteArray();
}

static int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<int> parseInteger(QByteArrayView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < n && text[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // A sign or prefix with no digits after it, such as "-" or "$", is not a number.
    if (i >= n)
        return std::nullopt;

    quint64 value = 0;
    // Decimal allows 2147483648 only after a minus sign, so "-2147483648" parses. Hexadecimal
    // allows any 32-bit pattern.
    const quint64 limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    for (; i < n; ++i) {
        const int digit = hex ? hexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<quint64>(digit);
        // Checking after every digit keeps value below limit × 16 + 16, so the quint64 never
        // overflows.
        if (value > limit)
            return std::nullopt;
    }
    // Hexadecimal bits are read as a signed 32-bit value: "$FFFFFFFF" gives -1, and "-$FFFFFFFF"
    // gives 1.
    const qint64 signedValue = hex ? static_cast<qint64>(static_cast<qint32>(static_cast<quint32>(value)))
                                   : static_cast<qint64>(value);
    const qint64 result = negative ? -signedValue : signedValue;
    // Only a negated hexadecimal value can fall outside int here. For example, "-$80000000"
    // becomes -(-2147483648) = 2147483648 and is rejected.
    if (result < std::numeric_limits<int>::min() || result > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(result);
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

QByteArray asciiLower(QByteArrayView text)
{
    // Leaving the bytes uninitialised is fine because the loop writes every one of them.
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = asciiLower(text[i]);
    return out;
}

QByteArray asciiUpper(QByteArrayView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        out[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

bool equalsNoCase(QByteArrayView a, QByteArrayView b)
{
    // Texts of different lengths are never equal. Otherwise the bytes are compared after folding
    // A–Z, so bytes above 0x7F must match exactly.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

} // namespace TextRules
