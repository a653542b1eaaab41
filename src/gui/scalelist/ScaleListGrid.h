#pragma once

#include "scalelist/GridCursor.h"

#include <QTableView>

class ScaleListDelegate;
class ScaleListModel;

// The scale list grid ("StringGrid1"): 98 scale rows under a title row, column 0 the row number.
// Keys with the cell editor closed:
// - space (and a double-click on a mark or file column) toggles a mark, or asks for the editor
//   or a file name of a file cell; on a text column it starts typing a blank;
// - F2 opens the cell editor on the department, label-scale, remark and address columns;
// - a printable character opens the editor on an emptied cell and types itself there; on a mark
//   column, where nothing is typed, it beeps;
// - Delete clears the cell; Enter moves to the next column, from column 9 on to column 1 of the
//   next row;
// in the cell editor Enter stores the text and moves the same way, Up and Down store it and move
// one row, from row 1 up to row 98 and back.
// A file dragged from the file list is taken while the current column is a file column.
class ScaleListGrid : public QTableView
{
    Q_OBJECT
public:
    // The MIME type of a file name dragged from the file list.
    static constexpr char FileMimeType[] = "application/x-tessra-file-name";

    explicit ScaleListGrid(ScaleListModel& model, QWidget* parent = nullptr);

    ScaleListModel& scaleList() const { return FModel; }
    GridPosition position() const;
    void setPosition(GridPosition position);
    // Opens the cell editor on the current cell emptied and types the text; with the editor
    // open already the text is typed into it. False and a beep when it does not fit or the
    // column takes no typing.
    bool startTyping(const QString& text);
    // Widths from the font: column 0 the text "100", the marks one average character, the names
    // and the remark eight, the address eighteen and the files ten, or a title's width and 4
    // pixels when that is wider; rows the font's height and leading and 4 pixels.
    void applyFontWidths();
    // The width that shows every column and the vertical scroll bar.
    int contentWidth() const;
    ScaleListDelegate* cellDelegate() const { return FDelegate; }
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }

signals:
    // The current cell moved (scale row 1..98, column 1..11).
    void currentCellChanged(int row, int column);
    // Space on a file cell that names a file: open the column's editor.
    void editorRequested(int row, int column);
    // Space on an empty file cell: ask for a file name.
    void fileNameRequested(int row, int column);
    // A file name dropped onto the grid while the current cell is a file cell.
    void fileDropped(const QString& name);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void pressSpace(int row, int column);
    // Opens the cell editor with the cell's text and the cursor at its end.
    void editKeepingText(const QModelIndex& index);
    void leaveEditorBy(int key);
    bool acceptsDrop(const QMimeData* mime) const;

    ScaleListModel& FModel;
    ScaleListDelegate* FDelegate;
};
