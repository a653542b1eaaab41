#pragma once

#include <array>

// First 256-byte block of each area of a scale's data memory. The plain value serves 1024-PLU
// scales, the "Ext" value every larger class; an area without an "Ext" twin serves all classes.
struct MemoryMap {
    int PluBase = 0x200;
    int PluBaseExt = 0x400;
    int MessageBase = 0x138;
    int LabelFormatBase = 0xF8;
    int BackgroundBase = 0x300;
    int IM = 0x300 + 96;
    int Font24x24 = 0x800;
    int Font24x24Ext = 0xF00;
    int Index24x24 = 0xBDF;
    int Index24x24Ext = 0xFF9;
    int LFZK = 0xA00;
    int LFZKExt = 0x800;
    int Font8x16 = 0x100;
    int Font8x24 = 0x110;
    int Font16x32 = 0x3C0;

    bool operator==(const MemoryMap&) const = default;
};

// Base blocks of the font and table images, by the image kind number of the download:
// 3 user font, 4 user font index, 7 8x16 font, 8 8x24 font, 9 16x32 font, 11 LFZK, 12 input method.
// -1 marks a kind that has no area.
using FontAreaTable = std::array<int, 26>;

namespace FontAreaSlot {
constexpr int UserFont = 3;
constexpr int UserFontIndex = 4;
constexpr int Font8x16 = 7;
constexpr int Font8x24 = 8;
constexpr int Font16x32 = 9;
constexpr int LFZK = 11;
constexpr int InputMethod = 12;
} // namespace FontAreaSlot

FontAreaTable emptyFontAreaTable();
FontAreaTable fontAreaBase(const MemoryMap& map);
FontAreaTable fontAreaBaseExt(const MemoryMap& map);
