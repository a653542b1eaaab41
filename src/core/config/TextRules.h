#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// The byte-level text rules that stored files, scales and other programs rely on:
// what "trimmed" and "read as an integer" mean for the legacy files of the system.
namespace TextRules {

// A blank is any byte <= 0x20 (space, TAB, CR, LF and the other control bytes).
inline bool isBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

QByteArray trimmed(QByteArrayView text);

// Optional blanks, optional sign, decimal digits; "$" or "0x" after the sign means hexadecimal
// (up to 32 bits, taken as a signed 32-bit value). Trailing text, an empty text or a value
// outside the 32-bit range is not a number.
std::optional<int> parseInteger(QByteArrayView text);

inline int toIntDef(QByteArrayView text, int fallback)
{
    return parseInteger(text).value_or(fallback);
}

// Case rules are ASCII only: bytes of a double-byte code page are never folded.
char asciiLower(char c);
QByteArray asciiLower(QByteArrayView text);
QByteArray asciiUpper(QByteArrayView text);
bool equalsNoCase(QByteArrayView a, QByteArrayView b);

} // namespace TextRules
