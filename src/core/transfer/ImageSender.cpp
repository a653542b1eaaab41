/*
 * Writes the images of an ImageSet to the connected scale one image at a time, and clears memory
 * ranges. In a records image, each record's first three bytes carry its own command and address. A
 * raw image takes the table's command, and rawAddress works out its address from the memory map,
 * the PLU class, the scale kind and the user glyphs already on the scale. Message records can be
 * skipped when they are blank or lie past the scale's message count. A clear puts start, end and
 * mode into the link's data block and sends ClearCommand to ClearAddress.
 */
#include "ImageSender.h"

#include "ImageTable.h"

#include "link/TPBusComm.h"
#include "status/StatusSink.h"

namespace {

// The mapped image always goes as this many blocks, whatever its size.
constexpr int MappedBlocks = 6;
constexpr int UserFontGlyphBytes = 72;
// On scales that report no message count, the blank blocks after the 197 standard messages.
constexpr int LastStandardMessageBlock = 197;
// A record is laid out as a command byte, the address low byte, the address high byte, and then
// the block's data.
constexpr int RecordDataOffset = 3;

bool allBytes(QByteArrayView data, char value)
{
    // An empty view counts as all of the value.
    for (const char c : data) {
        if (c != value)
            return false;
    }
    return true;
}

} // namespace

ImageSender::ImageSender(TPBusComm& link, const ScaleCapabilities& scale, const MemoryMap& map, ImageSet images, StatusLines* status)
    : FLink(link)
    , FScale(scale)
    , FMap(map)
    , FImages(std::move(images))
    , FStatus(status)
{
}

int ImageSender::rawAddress(int index, int block) const
{
    if (FBroadcastAddresses)
        return ImageTable::baseAddress(index, FMap, FScale.pluClass == ScaleCapabilities::Plu1024) + block;
    // The mapped image, and the input method of an LP scale, are written from address 0 upward.
    if (index == ImageTable::Index::Mapped)
        return block;
    if (index == ImageTable::Index::InputMethod && FScale.scaleKind == "LP")
        return block;
    const int base = ImageTable::baseAddress(index, FMap, FScale.pluClass == ScaleCapabilities::Plu1024);
    // The user font starts past the glyphs already held. For example, 10 glyphs × 72 bytes are
    // divided by RawBlockSize (integer division), and that many blocks are stepped past.
    if (index == ImageTable::Index::UserFont)
        return base + FUserFontGlyphs * UserFontGlyphBytes / ImageTable::RawBlockSize + block;
    return base + block;
}

bool ImageSender::skipsMessageBlock(int block, quint8 command, QByteArrayView data) const
{
    if (FScale.messageCountReported) {
        // With a reported count, a block below it is skipped only when it is all 0xFF or all zero.
        // A block at or above it is skipped unless its command is 2.
        if (block < FScale.messageCount)
            return allBytes(data, '\xFF') || allBytes(data, '\0');
        return command != 2;
    }
    // Without a count, only all-0xFF blocks after block 197 are skipped; blank blocks up to 197
    // are still sent.
    return block > LastStandardMessageBlock && allBytes(data, '\xFF');
}

bool ImageSender::skipsForScale(int index) const
{
    return !FBroadcastAddresses && index == ImageTable::Index::Font12x24 && FScale.pluClass != ScaleCapabilities::PluNoLimit
        && FScale.fontType != 3;
}

bool ImageSender::sends(int index) const
{
    // An image with a problem counts as sending, so that sendImage can report its failure.
    return ImageTable::entry(index) && !skipsForScale(index) && (!FImages.bytes(index).isEmpty() || !FImages.problem(index).isEmpty());
}

ImageSender::Result ImageSender::sendImage(int index)
{
    Result result;
    const std::optional<ImageTable::Entry> image = ImageTable::entry(index);
    if (!image || skipsForScale(index))
        return result;
    // A read problem fails the image before any block is written.
    if (!FImages.problem(index).isEmpty()) {
        result.Ok = false;
        result.Problem = FImages.problem(index);
        return result;
    }
    const QByteArray& bytes = FImages.bytes(index);
    if (bytes.isEmpty())
        return result;
    // Ok stays true here: the image is left out and Problem says why, but the scale does not fail.
    if (image->records() && bytes.size() % ImageTable::RecordSize != 0) {
        result.Problem = QStringLiteral("%1: %2 bytes is not a whole number of %3-byte records; not sent")
                             .arg(QLatin1String(image->fileName))
                             .arg(bytes.size())
                             .arg(ImageTable::RecordSize);
        return result;
    }

    const int blockSize = image->records() ? ImageTable::RecordSize : ImageTable::RawBlockSize;
    // Rounds up: with 128-byte blocks, 300 bytes give (300 + 127) / 128 = 3 blocks.
    int count = static_cast<int>((bytes.size() + blockSize - 1) / blockSize);
    // When the mapped image is shorter than six blocks, the clamped offset below gives empty
    // pieces, which the link pads.
    if (index == ImageTable::Index::Mapped)
        count = MappedBlocks;
    const QString display = QString::fromLatin1(image->displayName);
    for (int block = 0; block < count; ++block) {
        if (FStatus)
            FStatus->ShowCount(display, block + 1, count);
        if (FBlockObserver)
            FBlockObserver(block + 1, count);
        quint8 command = 0;
        int address = 0;
        // The block's bytes where they lie; a short last block is padded by the link.
        const qsizetype at = std::min(qsizetype(block) * blockSize, bytes.size());
        const QByteArrayView piece = QByteArrayView(bytes).sliced(at, std::min<qsizetype>(blockSize, bytes.size() - at));
        QByteArrayView data;
        if (image->records()) {
            // The size check above makes every piece a whole record, so these header bytes are
            // present.
            command = static_cast<quint8>(piece[0]);
            address = static_cast<quint8>(piece[1]) | (static_cast<quint8>(piece[2]) << 8);
            data = piece.sliced(RecordDataOffset, ImageTable::RawBlockSize);
            if (index == ImageTable::Index::Message && skipsMessageBlock(block, command, data))
                continue;
        } else {
            command = static_cast<quint8>(image->command);
            address = rawAddress(index, block);
            data = piece;
        }
        FLink.setBlockData(data);
        // One failed write stops the image; Blocks still holds the count written before it.
        if (!FLink.WriteBlock(command, static_cast<quint16>(address))) {
            result.Ok = false;
            return result;
        }
        ++result.Blocks;
    }
    return result;
}

bool ImageSender::clearRange(int start, int end, int mode)
{
    // Start and end go low byte first into bytes 0 to 3: a start of 0x1234 gives bytes 0x34 and
    // 0x12. The mode goes into byte 4.
    FLink.clearDataBlock();
    auto& data = FLink.dataBlock();
    data[0] = static_cast<quint8>(start & 0xFF);
    data[1] = static_cast<quint8>((start >> 8) & 0xFF);
    data[2] = static_cast<quint8>(end & 0xFF);
    data[3] = static_cast<quint8>((end >> 8) & 0xFF);
    data[4] = static_cast<quint8>(mode);
    return FLink.WriteBlock(ClearCommand, ClearAddress);
}

bool ImageSender::clearPluAreas(int messageBase, bool extendedArea, const std::function<void(bool extended)>& beforeEach)
{
    struct Area {
        int start;
        int blocks;
        bool extended;
    };
    // These are block counts. Each range ends at start + blocks, so a PluBase of 100 clears 100 to
    // 355.
    constexpr int PluAreaExtBlocks = 1023;
    constexpr int PluAreaBlocks = 255;
    constexpr int MessageAreaBlocks = 196;
    const Area areas[] = { { FMap.PluBaseExt, PluAreaExtBlocks, true },
                           { FMap.PluBase, PluAreaBlocks, false },
                           { messageBase, MessageAreaBlocks, false } };
    for (const Area& area : areas) {
        // The extended area comes first in the list and is skipped when extendedArea is false.
        if (area.extended && !extendedArea)
            continue;
        if (beforeEach)
            beforeEach(area.extended);
        // A clear that is not acknowledged stops here, and the areas after it stay uncleared.
        if (!clearRange(area.start, area.start + area.blocks))
            return false;
    }
    return true;
}
