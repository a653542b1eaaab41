#pragma once

#include "ScaleConfig.h"

#include <QByteArray>
#include <QList>
#include <QMap>

// The PLU table of a simulated scale: the 64-byte PLU slots in the PLU area of its memory (four
// to a block), which a full download writes block by block and the update records change by PLU
// number (LFCode):
// - a PLU update record (command 11, address 0) carries four slots; each non-empty one replaces
//   the slot that holds the same LFCode, or takes the first empty slot of the area;
// - a price update record (command 14, address 6) carries 36 entries of LFCode (3 bytes) and
//   unit price (4 BCD bytes); each sets the price of the slot with that LFCode, and an LFCode the
//   scale does not hold is ignored.
namespace PluTable {

constexpr int SlotSize = 64;
constexpr int LfCodeOffset = 36;
constexpr int PriceOffset = 43;

struct Slot {
    quint16 block = 0;
    int index = 0; // 0..3 within the block
};

// The blocks of the PLU area of a scale of this class, in slot order.
QList<std::pair<int, int>> areaRanges(ScaleConfig::PluClass pluClass);

// The LFCode of 3 bytes: packed BCD when every digit is decimal, else 24-bit big-endian.
qint32 lfCodeOf(const char* bytes);

void applyPluUpdate(QMap<quint16, QByteArray>& memory, ScaleConfig::PluClass pluClass, const QByteArray& data);
void applyPriceUpdate(QMap<quint16, QByteArray>& memory, ScaleConfig::PluClass pluClass, const QByteArray& data);

// The PLUs the area holds, by LFCode: each one's 64-byte slot.
QMap<qint32, QByteArray> plus(const QMap<quint16, QByteArray>& memory, ScaleConfig::PluClass pluClass);

} // namespace PluTable
