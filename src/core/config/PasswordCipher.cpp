/*
 * Enciphers and deciphers the kept passwords with DES under one fixed key, and turns cipher bytes
 * into hexadecimal text and back for storage. EncryptPassword pads the text with zero bytes, which
 * DecryptPassword strips again. storedForm and fromStoredForm wrap that pair with hex encoding.
 */
#include "PasswordCipher.h"

#include <nettle/des.h>

#include <algorithm>

namespace {

// The program's fixed key: the same for every installation, so a password enciphered by one
// program or command is read by every other.
constexpr char CipherKey[DES_KEY_SIZE + 1] = "Tsr&Pw26";

des_ctx keyed()
{
    // A fresh key schedule is built on each call, so no cipher state is kept between calls.
    des_ctx context;
    des_set_key(&context, reinterpret_cast<const uint8_t*>(CipherKey));
    return context;
}

} // namespace

std::optional<QByteArray> EncryptPassword(QByteArrayView plain, QString* error)
{
    // An empty text gives empty cipher bytes and no error.
    if (plain.isEmpty())
        return QByteArray();
    if (plain.back() == '\0') {
        if (error)
            *error = QLatin1String(PasswordEndsInNulError);
        return std::nullopt;
    }
    QByteArray padded = plain.toByteArray();
    // Rounds the size up to whole blocks: 5 bytes become 8, 8 stay 8 and 9 become 16.
    padded.resize((padded.size() + DES_BLOCK_SIZE - 1) / DES_BLOCK_SIZE * DES_BLOCK_SIZE, '\0');
    QByteArray cipher(padded.size(), '\0');
    des_ctx context = keyed();
    des_encrypt(&context, static_cast<size_t>(padded.size()), reinterpret_cast<uint8_t*>(cipher.data()),
                reinterpret_cast<const uint8_t*>(padded.constData()));
    return cipher;
}

QByteArray DecryptPassword(QByteArrayView cipher)
{
    // A part block at the end is dropped, so 20 cipher bytes decipher as 16.
    const qsizetype whole = cipher.size() / DES_BLOCK_SIZE * DES_BLOCK_SIZE;
    QByteArray plain(whole, '\0');
    if (whole > 0) {
        des_ctx context = keyed();
        des_decrypt(&context, static_cast<size_t>(whole), reinterpret_cast<uint8_t*>(plain.data()),
                    reinterpret_cast<const uint8_t*>(cipher.data()));
    }
    // Strips the padding, so "ab", enciphered into 8 bytes, comes back as "ab".
    while (!plain.isEmpty() && plain.back() == '\0')
        plain.chop(1);
    return plain;
}

namespace PasswordCipher {

std::optional<QByteArray> storedForm(QByteArrayView plain, QString* error)
{
    const std::optional<QByteArray> cipher = EncryptPassword(plain, error);
    if (!cipher)
        return std::nullopt;
    return cipher->toHex();
}

QByteArray fromStoredForm(QByteArrayView stored)
{
    const QByteArray text = stored.trimmed().toByteArray();
    // An odd count of digits or any non-hex character, as in "abc" or "zz", gives an empty text.
    // Empty input also reads as empty.
    const bool hex = text.size() % 2 == 0 && std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    return hex ? DecryptPassword(QByteArray::fromHex(text)) : QByteArray();
}

} // namespace PasswordCipher
