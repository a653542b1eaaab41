#pragma once

#include "scalelist/ScaleRow.h"

#include <QByteArray>
#include <QPoint>

#include <array>

// The scales the cycle test polls: rows 1..32 of the scale list, shown in a grid of 4 columns
// by 8 rows. A row without an address has no scale (scale number 0).
struct CycleTestTable {
    static constexpr int SlotCount = 32;
    static constexpr int GridColumns = 4;

    struct Slot {
        QByteArray Address;
        qint32 ScaleNo = 0; // AddressToScaleNo; 0: no scale
        bool IsIP = false;
        bool hasScale() const { return ScaleNo != 0; }
    };

    std::array<Slot, SlotCount> Slots;

    static CycleTestTable fromList(const ScaleListSnapshot& list);

    // No slot holds a scale: the test says "sScaleTableEmpty" and does not start.
    bool isEmpty() const;
    // A slot with a serial number opens the link in serial mode.
    bool anySerial() const;
    // The cell of row 1..32 in the grid: column (row - 1) mod 4, grid row (row - 1) div 4.
    static QPoint cellOf(int row);
};
