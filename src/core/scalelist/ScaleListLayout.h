#pragma once

#include <QByteArray>

// The shape of the scale list: 98 scale rows of 11 text columns, shown in a grid whose column 0
// holds the row number. Column numbers here are the grid's (1..11 for the texts).
namespace ScaleListLayout {

constexpr int RowCount = 98;
constexpr int TextColumnCount = 11;
constexpr int GridColumnCount = TextColumnCount + 1;

enum Column {
    ColRowNumber = 0,
    ColDepartmentMark = 1, // "Y" or empty
    ColDepartment = 2,
    ColSelectionMark = 3, // "Y" or empty
    ColLabelScale = 4,
    ColRemark = 5,
    ColAddress = 6, // IP address or serial number
    ColLabelFormat1 = 7,
    ColLabelFormat2 = 8,
    ColPluFile = 9,
    ColUpdateFile = 10,
    ColHotkeyFile = 11,
};

inline bool isRow(int row) { return row >= 1 && row <= RowCount; }
inline bool isTextColumn(int column) { return column >= 1 && column <= TextColumnCount; }
inline bool isMarkColumn(int column) { return column == ColDepartmentMark || column == ColSelectionMark; }
inline bool isFileColumn(int column) { return column >= ColLabelFormat1 && column <= ColHotkeyFile; }

// The longest text in bytes of the code page that typing may leave in a cell (0: not typed).
int maximumLength(int column);

// Typing a printable character opens the cell editor (marks are only toggled).
inline bool acceptsTyping(int column) { return isTextColumn(column) && !isMarkColumn(column); }
// F2 opens the cell editor only on the name, remark and address columns.
inline bool opensEditorOnF2(int column)
{
    return column == ColDepartment || (column >= ColLabelScale && column <= ColAddress);
}
// A double-click on a mark or a file cell does what the space key does; elsewhere it edits.
inline bool doubleClickActsAsSpace(int column) { return isMarkColumn(column) || isFileColumn(column); }
// Only file cells take a file from the file list, by double-click, Enter, space or drag and drop.
inline bool acceptsFileFromList(int column) { return isFileColumn(column); }

// The mask of the file list beside the grid while a cell of the column is current.
QByteArray fileListMask(int column);

} // namespace ScaleListLayout
