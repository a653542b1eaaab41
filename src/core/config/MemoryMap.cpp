/*
 * Builds the tables that map a download's image kind number to the first memory block of its area,
 * one for 1024-PLU scales and one for larger classes.
 */
#include "MemoryMap.h"

FontAreaTable emptyFontAreaTable()
{
    FontAreaTable table {};
    // These slots start as -1, meaning no area; any slot neither listed here nor set by the
    // callers below stays 0.
    for (int slot : { 0, 1, 2, 5, 6, 13, 14, 23 })
        table[slot] = -1;
    return table;
}

FontAreaTable fontAreaBase(const MemoryMap& map)
{
    FontAreaTable table = emptyFontAreaTable();
    table[FontAreaSlot::UserFont] = map.Font24x24;
    table[FontAreaSlot::UserFontIndex] = map.Index24x24;
    table[FontAreaSlot::Font8x16] = map.Font8x16;
    table[FontAreaSlot::Font8x24] = map.Font8x24;
    table[FontAreaSlot::Font16x32] = map.Font16x32;
    table[FontAreaSlot::LFZK] = map.LFZK;
    table[FontAreaSlot::InputMethod] = map.IM;
    return table;
}

FontAreaTable fontAreaBaseExt(const MemoryMap& map)
{
    FontAreaTable table = emptyFontAreaTable();
    // Only the user font, its index and LFZK take their "Ext" blocks here.
    table[FontAreaSlot::UserFont] = map.Font24x24Ext;
    table[FontAreaSlot::UserFontIndex] = map.Index24x24Ext;
    table[FontAreaSlot::Font8x16] = map.Font8x16;
    table[FontAreaSlot::Font8x24] = map.Font8x24;
    table[FontAreaSlot::Font16x32] = map.Font16x32;
    table[FontAreaSlot::LFZK] = map.LFZKExt;
    table[FontAreaSlot::InputMethod] = map.IM;
    return table;
}
