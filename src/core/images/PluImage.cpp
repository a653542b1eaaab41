/*
 * Lays PLU records out as scale memory-block records, four slots per record, each filled by
 * PluSlot::write. The block address of each record follows the scale's PLU class. PLUs beyond the
 * class capacity are left out.
 */
#include "PluImage.h"

#include "ImageFile.h"
#include "ImageSettings.h"
#include "ImageTarget.h"

namespace PluImage {

namespace {

constexpr int kSlotsPerRecord = 4;
constexpr int kBlocksBeforeExt = 256;
constexpr quint8 kFirstBlockCommand = 11;
constexpr quint8 kBlockCommand = 1;

} // namespace

qsizetype capacity(PluClass pluClass)
{
    switch (pluClass) {
    case PluClass::Plu1024: return 1024;
    case PluClass::Plu5120: return 5120;
    case PluClass::NoLimit: break;
    }
    return 65535;
}

int blockAddress(qsizetype i, const ImageSettings& settings, PluClass pluClass)
{
    switch (pluClass) {
    case PluClass::Plu1024:
        return settings.address.PluBase + static_cast<int>(i);
    case PluClass::Plu5120:
        // For 5120 PLUs (1280 records) the first 256 records go from PluBase and the rest from
        // PluBaseExt: record 300 goes to PluBaseExt + 44.
        return i < kBlocksBeforeExt ? settings.address.PluBase + static_cast<int>(i)
                                    : settings.address.PluBaseExt + static_cast<int>(i) - kBlocksBeforeExt;
    case PluClass::NoLimit:
        break;
    }
    return static_cast<int>(i);
}

QByteArray build(const QList<TPlu>& plus, const ImageSettings& settings, const ImageTarget& target,
                 const PluSlot::CodeFor& codeFor)
{
    const qsizetype count = std::min(plus.size(), capacity(target.pluClass));
    // Rounded up: 10 PLUs give 3 records, the last holding two empty slots.
    const qsizetype records = (count + kSlotsPerRecord - 1) / kSlotsPerRecord;
    QByteArray image;
    image.reserve(records * ImageFile::RecordSize);
    char data[ImageFile::DataSize];
    const TPlu empty;
    for (qsizetype r = 0; r < records; ++r) {
        for (int s = 0; s < kSlotsPerRecord; ++s) {
            const qsizetype index = r * kSlotsPerRecord + s;
            PluSlot::write(data + s * PluSlot::Size, index < count ? plus[index] : empty, settings, target, codeFor);
        }
        const int address = blockAddress(r, settings, target.pluClass);
        // Only a record at address 0 takes command 11. Under NoLimit that is always record 0;
        // under the other classes it is a record whose computed address is 0.
        ImageFile::appendRecord(image, address == 0 ? kFirstBlockCommand : kBlockCommand,
                                static_cast<quint16>(address), QByteArrayView(data, ImageFile::DataSize));
    }
    return image;
}

} // namespace PluImage
