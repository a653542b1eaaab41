/*
 * Keeps the selected keys as a 112-bit set plus an anchor key. Each mouse method replaces or edits
 * that set, and all but selectAll may move the anchor.
 */
#include "KeySelection.h"

#include <algorithm>

void KeySelection::click(int key)
{
    FSelected.reset();
    FSelected.set(static_cast<size_t>(key));
    FAnchor = key;
}

void KeySelection::ctrlClick(int key)
{
    // The anchor moves only when the key becomes selected; deselecting keeps the earlier anchor.
    FSelected.flip(static_cast<size_t>(key));
    if (FSelected.test(static_cast<size_t>(key)))
        FAnchor = key;
}

void KeySelection::shiftClick(int key)
{
    if (FAnchor < 0) {
        click(key);
        return;
    }
    // The anchor stays put, so repeated Shift+clicks all range from the same key. Example: anchor
    // 20 with key 17 selects 17..20.
    FSelected.reset();
    for (int k = std::min(FAnchor, key); k <= std::max(FAnchor, key); ++k)
        FSelected.set(static_cast<size_t>(k));
}

void KeySelection::drag(int from, int to)
{
    FSelected.reset();
    // Row is index / 14 and column is index % 14. Example: from 15 to 30 selects keys 15, 16, 29
    // and 30.
    const int top = std::min(from / Columns, to / Columns);
    const int bottom = std::max(from / Columns, to / Columns);
    const int left = std::min(from % Columns, to % Columns);
    const int right = std::max(from % Columns, to % Columns);
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column)
            FSelected.set(static_cast<size_t>(row * Columns + column));
    }
    FAnchor = from;
}

void KeySelection::selectAll()
{
    FSelected.set();
}

QList<int> KeySelection::selected() const
{
    QList<int> keys;
    for (int k = 0; k < Keys; ++k) {
        if (FSelected.test(static_cast<size_t>(k)))
            keys.append(k);
    }
    return keys;
}
