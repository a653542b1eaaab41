#pragma once

#include <QList>

#include <bitset>

// Which of the 112 keys of the hotkey editor are selected, and how the mouse and keyboard change
// that: a click selects one key, Ctrl+click toggles one, Shift+click takes the keys between the
// last one clicked and this one in key order, a drag takes the rectangle of rows and columns
// between the key where it started and the key under the mouse, Ctrl+A takes all.
class KeySelection
{
public:
    static constexpr int Keys = 112;
    static constexpr int Columns = 14;

    void click(int key);
    void ctrlClick(int key);
    void shiftClick(int key);
    void drag(int from, int to);
    void selectAll();

    bool isSelected(int key) const { return key >= 0 && key < Keys && FSelected.test(static_cast<size_t>(key)); }
    QList<int> selected() const;
    int count() const { return static_cast<int>(FSelected.count()); }
    // The key a Shift+click ranges from: the last one a click, a Ctrl+click that selected it or a
    // drag start named; -1 before any.
    int anchor() const { return FAnchor; }

private:
    std::bitset<Keys> FSelected;
    int FAnchor = -1;
};
