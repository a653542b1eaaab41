#pragma once

#include "config/MemoryMap.h"

#include <QString>

#include <optional>

class ImageSet;

// The images a download can send, by their fixed index. The index is also the image's bit in a
// download mask and fixes the sending order (lowest first). Every image has a file of its name in
// the program folder: either 261-byte records that carry their own command byte and address, or
// raw data sent in 256-byte blocks with one command byte at addresses from a base address upwards.
namespace ImageTable {

constexpr int Count = 25;
constexpr int RecordSize = 261;
constexpr int RawBlockSize = 256;

namespace Index {
constexpr int FunctionSet = 0;
constexpr int Plu = 1;
constexpr int Message = 2;
constexpr int UserFont = 3;
constexpr int UserIndex = 4;
constexpr int LabelD0 = 5;
constexpr int LabelD1 = 6;
constexpr int Font8x16 = 7;
constexpr int Font8x24 = 8;
constexpr int Font16x32 = 9;
constexpr int Font12x24 = 10;
constexpr int Lfzk = 11;
constexpr int InputMethod = 12;
constexpr int ClearAccount = 13;
constexpr int Units = 14;
constexpr int Font8H16 = 15;
constexpr int Font16H16 = 16;
constexpr int OtherHex = 17;
constexpr int OtherFont = 18;
constexpr int Mapped = 19;
constexpr int Logo = 20;
constexpr int Font24L24 = 21;
constexpr int Font12L24 = 22;
constexpr int Hotkey = 23;
constexpr int Gb3s1516 = 24;
} // namespace Index

struct Entry {
    const char* fileName;
    int command; // -1: the file is a sequence of records
    const char* displayName;

    bool records() const { return command < 0; }
};

// Nothing outside 0..Count-1.
std::optional<Entry> entry(int index);

// The first block of a raw image on a scale of the 1024-PLU class (plainClass) or of any larger
// class. Images that carry their own addresses start at 0.
int baseAddress(int index, const MemoryMap& map, bool plainClass);

// The image's file in the program folder (with its trailing separator). The name is matched
// without regard to case, so an image saved as "Lfzk.fnt" is found.
QString filePath(const QString& programFolder, int index);

// Puts the image's file into images as it stands, for the images that are inputs rather than
// built (IM.BIN, a fixed LFZK.FNT, a font file that is kept): a missing file puts nothing, one
// that cannot be read puts the reason.
void readFile(ImageSet& images, const QString& programFolder, int index);

} // namespace ImageTable
