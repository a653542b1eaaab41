#pragma once

#include "GlyphRenderer.h"

#include <QList>

// The font files the program renders for the scales, numbered as the download selects them.
namespace FontTable {

enum class Contents {
    SingleByte, // character codes 0 to 255
    DoubleByteTable, // every character of GB2312 (Big5 under the area "TAIWAN")
    OtherFont, // the rare characters of OtherFnt.txt, 24 × 24 rows then 16 × 16 columns
};

struct Font {
    int number;
    const char* fileName;
    int width;
    int height;
    Contents contents;
    GlyphLayout layout;
    int glyphSize;
};

constexpr int Count = 9;
constexpr int FirstNumber = 0;
constexpr int LastNumber = Count - 1;

// Font 0 to 8; nullptr for another number.
const Font* font(int number);

// The full double-byte tables as characters (first byte × 256 + second byte), in file order.
// GB2312: first byte 0xA1 to 0xF7, second byte 0xA1 to 0xFE (87 × 94).
QList<quint16> gb2312Table();
// Big5: first byte 0xA1 to 0xF9, second byte 0x40 to 0x7E, then 0xA1 to 0xFE (89 × 157).
QList<quint16> big5Table();

} // namespace FontTable
