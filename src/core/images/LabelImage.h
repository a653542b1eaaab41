#pragma once

#include "LabelFile.h"

#include "config/MemoryMap.h"

#include <QByteArray>
#include <QString>

class QIODevice;

struct ImageSettings;
struct ImageTarget;

// LABELD0.USR and LABELD1.USR: a label file made into the image of custom label slot 6 (D0) or
// 7 (D1). The first record holds the label-format block, the others the background rows in
// 256-byte blocks. Scales of kind "LS" from firmware 5472 on take both under commands of their
// own (144 and 145) with the slot in the address; the others take the format with command 9 at
// "Label Format Base" + slot ÷ 2 and the background with command 0 from "Background Base", D1's
// 96 blocks after D0's.
namespace LabelImage {

constexpr int FirmwareWithLabelCommands = 5472;
constexpr int FirstSlot = 6;
constexpr int LastSlot = 7;

// "LABELD0.USR" or "LABELD1.USR".
QString imageName(int slot);

// The 256 data bytes of the label-format block: slot, width, height, three zeros, then 31
// entries of 8 bytes (in use, the values at offsets 2 and 4, the low bytes of those at 10 and
// 12, and a last byte: the low byte at 14 for entries 1 and 2, (low byte at 6) × 16 + (low
// byte at 14) for entry 4, the low byte at 8 for the others). The 8 extra bytes of forms A and B
// replace the last entry.
QByteArray formatBlock(const LabelFile& file, int slot);

// The image of a label file for slot 6 or 7. Throws ImageBuildError naming the label file when
// it does not exist or cannot be read, and when its background does not fit the slot's area of
// the scale (96 blocks, or 256 under the "LS" commands): its blocks would overwrite another
// label or the memory after it.
QByteArray build(const QString& labelPath, int slot, const ImageTarget& target, const MemoryMap& address);
// The same from the label file's bytes read already; name is the file that errors name.
QByteArray fromBytes(const QByteArray& bytes, const QString& name, int slot, const ImageTarget& target, const MemoryMap& address);
// The same from an open device holding the file; name is the file that errors name.
QByteArray build(QIODevice& source, const QString& name, int slot, const ImageTarget& target, const MemoryMap& address);

// Builds the image and writes it into the program folder; returns its name.
QString write(const QString& labelPath, int slot, const ImageSettings& settings, const ImageTarget& target);
// Writes an image built for slot into the program folder; returns its name.
QString save(const QByteArray& image, int slot, const ImageSettings& settings);

} // namespace LabelImage
