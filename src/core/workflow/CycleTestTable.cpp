/*
 * Builds the cycle test's 32 slots from scale list rows 1..32 and answers which of them hold a
 * scale and whether any is serial.
 */
#include "CycleTestTable.h"

#include "link/ScaleNumber.h"

CycleTestTable CycleTestTable::fromList(const ScaleListSnapshot& list)
{
    CycleTestTable table;
    for (int row = 1; row <= SlotCount; ++row) {
        Slot& slot = table.Slots[static_cast<size_t>(row - 1)];
        slot.Address = list.row(row).address();
        // An address with a dot is taken as an IP address; any other is a serial scale address.
        slot.IsIP = slot.Address.contains('.');
        // An empty address keeps scale number 0, which hasScale reads as no scale.
        slot.ScaleNo = slot.Address.isEmpty() ? 0 : AddressToScaleNo(slot.Address, slot.IsIP);
    }
    return table;
}

bool CycleTestTable::isEmpty() const
{
    for (const Slot& slot : Slots) {
        if (slot.hasScale())
            return false;
    }
    return true;
}

bool CycleTestTable::anySerial() const
{
    for (const Slot& slot : Slots) {
        if (slot.hasScale() && !slot.IsIP)
            return true;
    }
    return false;
}

QPoint CycleTestTable::cellOf(int row)
{
    // For example, row 6 gives (5 % 4, 5 / 4) = column 1, grid row 1; row 32 gives column 3, grid
    // row 7.
    return QPoint((row - 1) % GridColumns, (row - 1) / GridColumns);
}
