#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// The small value codes of the function settings block.
namespace FunctionCodes {

// Tens digit of (value mod 100) in the high nibble, units in the low nibble.
// A negative value is taken by its magnitude, so the result is always two decimal digits.
quint8 BintoByteBCD(int value);

// A four-digit unlock password as two BCD bytes, high digits first: (value div 100) mod 100,
// then value mod 100. Digits above the fourth are dropped.
QByteArray PasswordToBCD(int value);

// The two BCD bytes back as four digits ("%2.2x%2.2x").
QByteArray BCDToPassword(quint8 high, quint8 low);

// The number of an unlock password text: a negative number or a text that is not a number
// gives DefaultPassword, since a password is typed as digits only.
constexpr int DefaultPassword = 5827;
int passwordValue(QByteArrayView text);

// "A0", "A1", "B0", "B1", "C0", "C1", "D0", "D1", "E0", "E1" as 1, 2, 4, 8, 16, 32, 64, 128, 3, 12;
// any other text as 0.
quint8 labelTypeCode(QByteArrayView text);
// The text of a label type code; an empty text for a byte that is no code.
QByteArray labelTypeText(quint8 code);

} // namespace FunctionCodes
