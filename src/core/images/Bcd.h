#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Packed BCD as scale images store it: two decimal digits to a byte, most significant pair first.
namespace Bcd {

// The last 2 × width decimal digits of the value's magnitude in width bytes.
void put(char* out, int width, qint64 value);
QByteArray encode(qint64 value, int width);

// The item code of an image slot: at most its first 10 characters, right-aligned in 5 bytes,
// each byte (later character) + 16 × (earlier character) − 48. For digits this is packed BCD.
void putItemCode(char* out, QByteArrayView itemCode);

// The PLU number in 3 bytes: BCD when its decimal form has fewer than 7 digits and the configured
// PLU number length is below 7, else 24-bit big-endian binary.
void putLfCode(char* out, qint32 lfCode, int lfcodeLen);

} // namespace Bcd
