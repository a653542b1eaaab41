/*
 * Reads and changes the PLU slots kept in a scale's map of 256-byte blocks. indexOf walks the
 * class's area in order and records the first slot of each LFCode and every empty slot. The update
 * functions look slots up in that index and copy bytes in through slotData. The index is rebuilt
 * on each call, so one call sees what the last one wrote.
 */
#include "PluTable.h"

#include "config/MemoryMap.h"

#include <QHash>

namespace PluTable {

namespace {

constexpr int SlotsPerBlock = 4;
constexpr int EntrySize = 7;
constexpr int EntriesPerRecord = 36;
constexpr int BlockSize = 256;

int bcdDigitsOrMinus(quint8 byte)
{
    const int high = byte >> 4;
    const int low = byte & 0x0F;
    // A nibble above 9 gives -1; for example 0x47 gives 47 and 0x4A gives -1.
    return high > 9 || low > 9 ? -1 : high * 10 + low;
}

// Every slot of the area with its LFCode (0 for an empty one), in area order.
struct AreaIndex {
    QHash<qint32, Slot> byLfCode;
    QList<Slot> empty;
};

AreaIndex indexOf(const QMap<quint16, QByteArray>& memory, ScaleConfig::PluClass pluClass)
{
    AreaIndex index;
    for (const auto& [first, end] : areaRanges(pluClass)) {
        for (int block = first; block < end; ++block) {
            const auto found = memory.constFind(static_cast<quint16>(block));
            for (int s = 0; s < SlotsPerBlock; ++s) {
                const Slot slot { static_cast<quint16>(block), s };
                // A block missing from the map counts as four empty slots.
                const qint32 lfCode = found == memory.cend() ? 0 : lfCodeOf(found->constData() + s * SlotSize + LfCodeOffset);
                // For a duplicate LFCode only the first slot in area order is indexed; the later
                // copies are neither updated nor reused.
                if (lfCode <= 0)
                    index.empty.append(slot);
                else if (!index.byLfCode.contains(lfCode))
                    index.byLfCode.insert(lfCode, slot);
            }
        }
    }
    return index;
}

char* slotData(QMap<quint16, QByteArray>& memory, const Slot& slot)
{
    QByteArray& block = memory[slot.block];
    if (block.size() != BlockSize)
        block = QByteArray(BlockSize, '\0');
    return block.data() + slot.index * SlotSize;
}

} // namespace

QList<std::pair<int, int>> areaRanges(ScaleConfig::PluClass pluClass)
{
    const MemoryMap map;
    switch (pluClass) {
    case ScaleConfig::PluClass::Plu1024:
        return { { map.PluBase, map.PluBase + 256 } };
    case ScaleConfig::PluClass::Plu5120:
        return { { map.PluBase, map.PluBase + 256 }, { map.PluBaseExt, map.PluBaseExt + 1024 } };
    case ScaleConfig::PluClass::NoLimit:
        break;
    }
    // For NoLimit the area is blocks 0 to 16383, which is 65536 slots at four per block.
    return { { 0, 65536 / SlotsPerBlock } };
}

qint32 lfCodeOf(const char* bytes)
{
    qint32 bcd = 0;
    for (int i = 0; i < 3; ++i) {
        const int pair = bcdDigitsOrMinus(static_cast<quint8>(bytes[i]));
        if (pair < 0) {
            // For example 00 01 23 is BCD 123, 00 01 2A is read as binary 0x00012A = 298, and FF
            // FF FF gives 0, which counts as empty.
            if (static_cast<quint8>(bytes[0]) == 0xFF && static_cast<quint8>(bytes[1]) == 0xFF && static_cast<quint8>(bytes[2]) == 0xFF)
                return 0; // a cleared slot
            return (static_cast<quint8>(bytes[0]) << 16) | (static_cast<quint8>(bytes[1]) << 8) | static_cast<quint8>(bytes[2]);
        }
        bcd = bcd * 100 + pair;
    }
    return bcd;
}

void applyPluUpdate(QMap<quint16, QByteArray>& memory, ScaleConfig::PluClass pluClass, const QByteArray& data)
{
    AreaIndex index = indexOf(memory, pluClass);
    // Empty slots are used in area order across the record's four slots, so two new PLUs never
    // take the same slot.
    qsizetype nextEmpty = 0;
    for (int s = 0; s < SlotsPerBlock; ++s) {
        const char* incoming = data.constData() + s * SlotSize;
        const qint32 lfCode = lfCodeOf(incoming + LfCodeOffset);
        if (lfCode <= 0)
            continue;
        Slot slot;
        const auto found = index.byLfCode.constFind(lfCode);
        if (found != index.byLfCode.cend()) {
            slot = *found;
        } else {
            // The PLU that finds no free slot is skipped, and the record's remaining slots are
            // still applied.
            if (nextEmpty >= index.empty.size())
                continue; // the table is full
            slot = index.empty[nextEmpty++];
            // Indexed at once, so a later slot in the same record with the same LFCode overwrites
            // this slot instead of taking another.
            index.byLfCode.insert(lfCode, slot);
        }
        std::copy(incoming, incoming + SlotSize, slotData(memory, slot));
    }
}

void applyPriceUpdate(QMap<quint16, QByteArray>& memory, ScaleConfig::PluClass pluClass, const QByteArray& data)
{
    const AreaIndex index = indexOf(memory, pluClass);
    for (int e = 0; e < EntriesPerRecord; ++e) {
        const char* entry = data.constData() + e * EntrySize;
        const qint32 lfCode = lfCodeOf(entry);
        const auto found = index.byLfCode.constFind(lfCode);
        if (lfCode <= 0 || found == index.byLfCode.cend())
            continue;
        // Copies the four price bytes that follow the 3-byte LFCode into the slot at PriceOffset.
        std::copy(entry + 3, entry + EntrySize, slotData(memory, *found) + PriceOffset);
    }
}

QMap<qint32, QByteArray> plus(const QMap<quint16, QByteArray>& memory, ScaleConfig::PluClass pluClass)
{
    QMap<qint32, QByteArray> table;
    const AreaIndex index = indexOf(memory, pluClass);
    for (auto it = index.byLfCode.cbegin(); it != index.byLfCode.cend(); ++it)
        table.insert(it.key(), memory.value(it->block).mid(it->index * SlotSize, SlotSize));
    return table;
}

} // namespace PluTable
