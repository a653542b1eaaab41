#pragma once

#include "ImageTarget.h"
#include "PluSlot.h"
#include "TPlu.h"

#include <QByteArray>
#include <QList>

struct ImageSettings;

// The PLU.USR images of the update workflows. Both are 261-byte records that carry their own
// command and address; the scale places what they hold by PLU number (LFCode), so the PLUs it
// already has stay where they are.
namespace UpdateImages {

constexpr int PlusPerRecord = 4;
constexpr quint8 PluUpdateCommand = 11;
constexpr quint16 PluUpdateAddress = 0;

constexpr int PricesPerRecord = 36;
constexpr int PriceEntrySize = 7;
constexpr quint8 PriceUpdateCommand = 14;
constexpr quint16 PriceUpdateAddress = 6;

// The PLU update image: four PLUs to a record in the order given, every record at address 0
// with command 11. An empty PLU (an empty line of the update file) is an all-zero slot.
QByteArray pluUpdate(const QList<TPlu>& plus, const ImageSettings& settings, const ImageTarget& target,
                     const PluSlot::CodeFor& codeFor);

// The price update image: 36 entries to a record (command 14, address 6), each the LFCode in
// three bytes and the unit price in four BCD bytes; the rest of a record is zero. Empty PLUs are
// skipped; a scale of the 1024-PLU class takes at most 1024 prices.
QByteArray priceUpdate(const QList<TPlu>& plus, const ImageSettings& settings, const ImageTarget& target);

} // namespace UpdateImages
