/*
 * Holds the fixed table of the nine scale fonts, indexed by number, and lists in file order the
 * double-byte character codes the table fonts are drawn from.
 */
#include "FontTable.h"

#include <array>

namespace FontTable {

namespace {

using enum Contents;

// Each entry's glyphSize follows its cell and layout: 12 × 24 rows take 2 bytes by 24 rows, 48,
// and 12 × 24 columns take 3 bytes by 12 columns, 36.
const std::array<Font, Count> kFonts { {
    { 0, "8x16.fnt", 8, 16, SingleByte, GlyphLayout::Rows, 16 },
    { 1, "8x24.fnt", 8, 24, SingleByte, GlyphLayout::Rows, 24 },
    { 2, "16x32.fnt", 16, 32, SingleByte, GlyphLayout::Rows, 64 },
    { 3, "12x24.fnt", 12, 24, SingleByte, GlyphLayout::Rows, 48 },
    { 4, "8H16.fnt", 8, 16, SingleByte, GlyphLayout::Columns, 16 },
    { 5, "16H16.fnt", 16, 16, DoubleByteTable, GlyphLayout::Columns, 32 },
    { 6, "Other.FNT", 24, 24, OtherFont, GlyphLayout::Rows, 104 },
    { 7, "24L24.FNT", 24, 24, DoubleByteTable, GlyphLayout::Columns, 72 },
    { 8, "12L24.FNT", 12, 24, SingleByte, GlyphLayout::Columns, 36 },
} };

} // namespace

const Font* font(int number)
{
    // Entries are stored in number order, so the number is the index.
    return number >= FirstNumber && number <= LastNumber ? &kFonts[number] : nullptr;
}

QList<quint16> gb2312Table()
{
    QList<quint16> table;
    table.reserve(87 * 94);
    for (int first = 0xA1; first <= 0xF7; ++first) {
        for (int second = 0xA1; second <= 0xFE; ++second)
            table.append(static_cast<quint16>(first * 256 + second));
    }
    return table;
}

QList<quint16> big5Table()
{
    QList<quint16> table;
    table.reserve(89 * 157);
    for (int first = 0xA1; first <= 0xF9; ++first) {
        for (int second = 0x40; second <= 0x7E; ++second)
            table.append(static_cast<quint16>(first * 256 + second));
        for (int second = 0xA1; second <= 0xFE; ++second)
            table.append(static_cast<quint16>(first * 256 + second));
    }
    return table;
}

} // namespace FontTable
