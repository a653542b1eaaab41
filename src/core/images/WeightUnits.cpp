/*
 * Maps a weight-unit index to an entry of a fixed 13-entry table of text, factor and decimal
 * count. It formats a weight with that unit's decimal count in a field six wide.
 */
#include "WeightUnits.h"

#include "DataText.h"

namespace {

const WeightUnit kUnits[WeightUnits::Count] = {
    { "50g", 1, 0 },
    { "g", 1, 0 },
    { "10g", 1, 0 },
    { "100g", 1, 0 },
    { "kg", 1000, 3 },
    { "oz", 10, 1 },
    { "lb", 1000, 3 },
    { "500g", 1, 0 },
    { "600g", 1, 0 },
    { "pcs(g)", 1, 0 },
    { "pcs(kg)", 1000, 3 },
    { "pcs(oz)", 10, 1 },
    { "pcs(lb)", 1000, 3 },
};

} // namespace

namespace WeightUnits {

const WeightUnit& unit(int index)
{
    return kUnits[(index >= 0 && index < Count) ? index : 0];
}

QByteArray formatWeight(int index, double value)
{
    return DataText::formatFixed(value, 6, unit(index).decimals);
}

} // namespace WeightUnits
