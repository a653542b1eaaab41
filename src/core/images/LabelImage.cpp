/*
 * Builds the download image for one label slot: a format record describing the label's size and
 * fields, then background records holding the bitmap in rows that TExtractLabel produces. LS
 * scales with firmware number FirmwareWithLabelCommands or later get commands 144 and 145
 * addressed by slot index; all others get commands 9 and 0 at MemoryMap addresses. The path
 * overload reads the file through FileRead, fromBytes wraps bytes in a QBuffer, and both end in
 * the device overload; write builds and saves the image under the slot's file name.
 */
#include "LabelImage.h"

#include "ImageBuildError.h"
#include "ImageFile.h"
#include "ImageSettings.h"
#include "ImageTarget.h"
#include "TExtractLabel.h"

#include "config/FileRead.h"
#include "config/TextRules.h"

#include <QBuffer>

#include <stdexcept>

namespace LabelImage {

namespace {

constexpr quint8 kFormatCommand = 9;
constexpr quint8 kBackgroundCommand = 0;
constexpr quint8 kLsFormatCommand = 144;
constexpr quint8 kLsBackgroundCommand = 145;
constexpr int kBlocksPerSlot = 96;
constexpr int kLsBlocksPerSlot = 256;
constexpr int kEntryOffset = 8;
constexpr int kEntrySize = 8;

bool labelCommands(const ImageTarget& target)
{
    // Case-insensitive on the kind; both conditions are needed for the LS commands.
    return TextRules::equalsNoCase(target.scaleKind, "LS") && target.firmwareNumber >= FirmwareWithLabelCommands;
}

int low(const LabelFile& file, int entry, int offset)
{
    // The low byte of a 16-bit entry value.
    return static_cast<unsigned char>(file.header[6 + entry * LabelFile::EntrySize + offset]);
}

void put16(QByteArray& data, int at, int value)
{
    data[at] = static_cast<char>(value & 0xFF);
    data[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void checkSlot(int slot)
{
    // Throws std::invalid_argument, not ImageBuildError, so callers catching only build errors do
    // not see it.
    if (slot < FirstSlot || slot > LastSlot)
        throw std::invalid_argument("label slot must be 6 or 7");
}

} // namespace

QString imageName(int slot)
{
    // Any slot but LastSlot maps to LABELD0.USR; this does not check the slot.
    return slot == LastSlot ? QStringLiteral("LABELD1.USR") : QStringLiteral("LABELD0.USR");
}

QByteArray formatBlock(const LabelFile& file, int slot)
{
    QByteArray data(ImageFile::DataSize, '\0');
    // Layout: slot at 0, width and height at 1–4, then 31 eight-byte entries from offset 8.
    data[0] = static_cast<char>(slot);
    put16(data, 1, file.width());
    put16(data, 3, file.height());
    for (int i = 0; i < LabelFile::EntryCount; ++i) {
        const int at = kEntryOffset + i * kEntrySize;
        const int entry = 6 + i * LabelFile::EntrySize;
        data[at] = file.header[entry] != 0 ? 1 : 0;
        put16(data, at + 1, file.value(entry + 2));
        put16(data, at + 3, file.value(entry + 4));
        data[at + 5] = static_cast<char>(low(file, i, 10));
        data[at + 6] = static_cast<char>(low(file, i, 12));
        // Defaults to the low byte of the value at offset 8; entries 1 and 2 use offset 14, and
        // entry 4 packs offset 6 into the high nibble: low bytes 3 and 5 give 0x35.
        int last = low(file, i, 8);
        if (i == 1 || i == 2)
            last = low(file, i, 14);
        else if (i == 4)
            last = low(file, i, 6) * 16 + low(file, i, 14);
        data[at + 7] = static_cast<char>(last & 0xFF);
    }
    // Forms A and B put their 8 extra bytes at 248–255, where entry 30's bytes lie; the old form
    // has no extra bytes and keeps them.
    if (file.extra.size() == LabelFile::ExtraSize)
        data.replace(ImageFile::DataSize - LabelFile::ExtraSize, LabelFile::ExtraSize, file.extra);
    return data;
}

QByteArray build(const QString& labelPath, int slot, const ImageTarget& target, const MemoryMap& address)
{
    FileRead::Problem problem;
    std::optional<QByteArray> bytes = FileRead::read(labelPath, FileRead::DataLimit, &problem);
    if (!bytes)
        throw ImageBuildError(labelPath, 0, problem.key, problem.detail.toUtf8());
    return fromBytes(*bytes, labelPath, slot, target, address);
}

QByteArray fromBytes(const QByteArray& bytes, const QString& name, int slot, const ImageTarget& target, const MemoryMap& address)
{
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    return build(source, name, slot, target, address);
}

QByteArray build(QIODevice& source, const QString& name, int slot, const ImageTarget& target, const MemoryMap& address)
{
    checkSlot(slot);
    const bool lsCommands = labelCommands(target);
    // The first label flag picks the row mode, which fixes the bytes per row.
    const TExtractLabel::RowMode mode = TExtractLabel::modeForLabelFlag(target.labelFlags[0]);
    const int rowSize = TExtractLabel::rowSize(mode);

    // The header first: its size decides how much of the bitmap the image can take.
    LabelFile file = LabelFile::readHead(source, name);
    // Rounded up: height 200 with 48-byte rows is 9600 bytes, which gives 38 blocks.
    const qint64 blocks = (qint64(file.height()) * rowSize + ImageFile::DataSize - 1) / ImageFile::DataSize;
    // Checked before the bitmap is read, so an oversize label is refused without reading it.
    if (blocks > (lsCommands ? kLsBlocksPerSlot : kBlocksPerSlot))
        throw ImageBuildError(name, 0, "sLabelTooLarge", QByteArray::number(file.width()) + " x " + QByteArray::number(file.height()));
    // At most height × width/8 bytes are read, whatever the format byte says.
    file.readBitmap(source, qint64(file.height()) * (file.width() / 8), name);

    QByteArray image;
    // One format record plus one record per block.
    image.reserve((blocks + 1) * ImageFile::RecordSize);
    const int slotIndex = slot - FirstSlot;
    if (lsCommands)
        ImageFile::appendRecord(image, kLsFormatCommand, static_cast<quint16>(slotIndex), formatBlock(file, slot));
    else
        ImageFile::appendRecord(image, kFormatCommand, static_cast<quint16>(address.LabelFormatBase + slot / 2), formatBlock(file, slot));

    const QByteArray rows = TExtractLabel(file.width(), file.height(), file.bitmap, mode).stream();
    for (qint64 e = 0; e < blocks; ++e) {
        const QByteArrayView block = QByteArrayView(rows).sliced(e * ImageFile::DataSize).first(
            std::min<qint64>(ImageFile::DataSize, rows.size() - e * ImageFile::DataSize));
        if (lsCommands)
            ImageFile::appendRecord(image, kLsBackgroundCommand, static_cast<quint16>(slotIndex + 256 * e), block);
        else
            ImageFile::appendRecord(image, kBackgroundCommand, static_cast<quint16>(address.BackgroundBase + slotIndex * kBlocksPerSlot + e), block);
    }
    return image;
}

QString write(const QString& labelPath, int slot, const ImageSettings& settings, const ImageTarget& target)
{
    // Throws ImageBuildError when reading or saving fails; returns the file name written.
    return save(build(labelPath, slot, target, settings.address), slot, settings);
}

QString save(const QByteArray& image, int slot, const ImageSettings& settings)
{
    const QString name = imageName(slot);
    // Written right away with ImageFile::save, on the caller's thread.
    ImageFile::save(settings.imagePath(name), image);
    return name;
}

} // namespace LabelImage
