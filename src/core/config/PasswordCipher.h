#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The cipher of the passwords the program keeps (the users' passwords and the FTP password of
// SYSTEM.CFG): DES in ECB mode with the program's fixed key, the text padded with zero bytes to
// whole blocks of 8. Because of the padding a text may not end in a zero byte.
//
// Cipher bytes can hold zero bytes, which no INI value or registry string keeps: they are stored
// as hexadecimal text (storedForm / fromStoredForm).

inline constexpr char PasswordEndsInNulError[] = "Error: the last char is NULL char.";

// The cipher bytes of a text (8 × ceil(n / 8) bytes; none for an empty text). Nothing, with the
// error, for a text whose last byte is zero.
std::optional<QByteArray> EncryptPassword(QByteArrayView plain, QString* error = nullptr);
// The text of cipher bytes: every whole block of 8 deciphered (a part block at the end is
// ignored), the zero bytes at the end removed.
QByteArray DecryptPassword(QByteArrayView cipher);

namespace PasswordCipher {

// The text as stored: its cipher bytes in hexadecimal (lower case).
std::optional<QByteArray> storedForm(QByteArrayView plain, QString* error = nullptr);
// The text of a stored value (hexadecimal digits only; anything else reads as no password).
QByteArray fromStoredForm(QByteArrayView stored);

} // namespace PasswordCipher
