/*
 * Builds the two update images as records. Each record's data is filled in a DataSize buffer and
 * wrapped by ImageFile::appendRecord with its command and address. pluUpdate writes every PLU,
 * empty ones included, into fixed slots. priceUpdate keeps only non-empty PLUs and packs their
 * LFCode and unit price.
 */
#include "UpdateImages.h"

#include "Bcd.h"
#include "ImageFile.h"
#include "ImageSettings.h"

#include <cstring>

namespace UpdateImages {

namespace {

constexpr qsizetype MaxPricesOn1024 = 1024;

} // namespace

QByteArray pluUpdate(const QList<TPlu>& plus, const ImageSettings& settings, const ImageTarget& target,
                     const PluSlot::CodeFor& codeFor)
{
    // Rounds up: 9 PLUs give (9 + 3) / 4 = 3 records, the last holding one PLU and three empty
    // slots.
    const qsizetype records = (plus.size() + PlusPerRecord - 1) / PlusPerRecord;
    QByteArray image;
    image.reserve(records * ImageFile::RecordSize);
    char data[ImageFile::DataSize];
    const TPlu empty;
    for (qsizetype r = 0; r < records; ++r) {
        for (int s = 0; s < PlusPerRecord; ++s) {
            const qsizetype index = r * PlusPerRecord + s;
            // Slots past the end of plus get the default TPlu, so the last record is padded with
            // empty slots.
            PluSlot::write(data + s * PluSlot::Size, index < plus.size() ? plus[index] : empty, settings, target, codeFor);
        }
        ImageFile::appendRecord(image, PluUpdateCommand, PluUpdateAddress, QByteArrayView(data, ImageFile::DataSize));
    }
    return image;
}

QByteArray priceUpdate(const QList<TPlu>& plus, const ImageSettings& settings, const ImageTarget& target)
{
    QList<const TPlu*> priced;
    priced.reserve(plus.size());
    for (const TPlu& plu : plus) {
        // A PLU equal to a default one is an empty line of the update file and takes no entry.
        if (plu == TPlu())
            continue;
        // Stops once 1024 prices are kept for that class; later PLUs are dropped.
        if (target.pluClass == PluClass::Plu1024 && priced.size() == MaxPricesOn1024)
            break;
        priced.append(&plu);
    }
    const qsizetype records = (priced.size() + PricesPerRecord - 1) / PricesPerRecord;
    QByteArray image;
    image.reserve(records * ImageFile::RecordSize);
    char data[ImageFile::DataSize];
    for (qsizetype r = 0; r < records; ++r) {
        // Cleared for each record because the last one may hold fewer than 36 entries and its rest
        // must be zero.
        std::memset(data, 0, sizeof data);
        for (int e = 0; e < PricesPerRecord; ++e) {
            const qsizetype index = r * PricesPerRecord + e;
            if (index >= priced.size())
                break;
            char* entry = data + e * PriceEntrySize;
            Bcd::putLfCode(entry, priced[index]->lfCode, settings.lfcodeLen);
            // The price starts after the three LFCode bytes; 36 entries of 7 bytes take 252 bytes
            // of data.
            Bcd::put(entry + 3, 4, priced[index]->unitPrice);
        }
        ImageFile::appendRecord(image, PriceUpdateCommand, PriceUpdateAddress, QByteArrayView(data, ImageFile::DataSize));
    }
    return image;
}

} // namespace UpdateImages
