/*
 * Converts the small values of the function settings block between their text and byte forms.
 * Numbers become two-digit BCD bytes, passwords become two such bytes, and label type texts map to
 * codes. One fixed table is searched in both directions for the label types.
 */
#include "FunctionCodes.h"

#include "config/TextRules.h"

#include <cstdlib>

namespace FunctionCodes {

namespace {

struct LabelType {
    const char* text;
    quint8 code;
};

const LabelType kLabelTypes[] = {
    { "A0", 1 }, { "A1", 2 }, { "B0", 4 }, { "B1", 8 }, { "C0", 16 },
    { "C1", 32 }, { "D0", 64 }, { "D1", 128 }, { "E0", 3 }, { "E1", 12 },
};

} // namespace

quint8 BintoByteBCD(int value)
{
    const int twoDigits = std::abs(value % 100);
    // Only value mod 100 is kept: 1234 gives 34, stored as 0x34; -57 gives 57, stored as 0x57.
    return static_cast<quint8>((twoDigits / 10) << 4 | twoDigits % 10);
}

QByteArray PasswordToBCD(int value)
{
    QByteArray bytes(2, '\0');
    bytes[0] = static_cast<char>(BintoByteBCD((value / 100) % 100));
    bytes[1] = static_cast<char>(BintoByteBCD(value % 100));
    return bytes;
}

QByteArray BCDToPassword(quint8 high, quint8 low)
{
    static const char kHex[] = "0123456789abcdef";
    QByteArray text(4, '0');
    // Each nibble prints as one hex character, so 0x12, 0x34 gives "1234", and a nibble above 9
    // shows as a letter a..f.
    text[0] = kHex[high >> 4];
    text[1] = kHex[high & 0x0F];
    text[2] = kHex[low >> 4];
    text[3] = kHex[low & 0x0F];
    return text;
}

int passwordValue(QByteArrayView text)
{
    const int value = TextRules::toIntDef(text, DefaultPassword);
    return value < 0 ? DefaultPassword : value;
}

quint8 labelTypeCode(QByteArrayView text)
{
    // The match is exact and case-sensitive, and the first entry that matches wins.
    for (const LabelType& type : kLabelTypes) {
        if (text == QByteArrayView(type.text))
            return type.code;
    }
    return 0;
}

QByteArray labelTypeText(quint8 code)
{
    for (const LabelType& type : kLabelTypes) {
        if (type.code == code)
            return QByteArray(type.text);
    }
    return {};
}

} // namespace FunctionCodes
