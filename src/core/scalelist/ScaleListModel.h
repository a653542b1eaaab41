#pragma once

#include "ScaleRow.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QStringView>

#include <array>

class TMachineList;

// The scale list grid as a model: 98 rows (model row r-1 is scale row r) and 12 columns
// (column 0 the row number, 1..11 the texts), with the editing rules that do not concern drawing.
// Texts are bytes of the code page; the display and edit roles decode them.
// The rule functions take scale row numbers 1..98 and grid columns 1..11.
class ScaleListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int RawTextRole = Qt::UserRole + 1; // the cell's bytes

    enum class SpaceAction {
        None, // nothing to do in this column
        MarkChanged, // a mark was toggled or cleared (and the department mark passed on)
        OpenEditor, // the file cell names a file: open its editor (FileCellRules::editorStartFor)
        AskFileName, // the file cell is empty: prompt for a name (AcceptPromptedName)
    };

    explicit ScaleListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The edit role types a text (TypeText), the raw role stores bytes as they are.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    const ScaleRow& row(int row) const { return FRows[static_cast<size_t>(row - 1)]; }
    QByteArray cell(int row, int column) const;
    // Stores bytes without the typing limits (loading, a file taken from the file list).
    void setCell(int row, int column, const QByteArray& text);

    // The text left in a cell by the cell editor. TAB, CR and LF become blanks (they would split
    // the list file's line); a text longer than the column's maximum in bytes, or a column that
    // is not typed into, is refused (false: the editor beeps).
    bool TypeText(int row, int column, QStringView text);

    // Space (or a double-click on a mark or file cell). On a mark: when the name to its right is
    // empty the mark is cleared, else it toggles between "Y" and empty; a toggled department
    // mark is copied into the selection mark of this row and of the following rows up to the
    // next row with a department name, wherever they have a label-scale name.
    SpaceAction PressSpace(int row, int column);
    // Delete outside the cell editor.
    void ClearCell(int row, int column);
    // The prompt of an empty file cell was answered: see FileCellRules::acceptPromptedName.
    // False when the name is refused (say FileCellRules::InvalidNameKey and ask again).
    bool AcceptPromptedName(int row, int column, QStringView typed, const QString& workDirectory);

    // Empties every cell.
    void Clear();
    // The grid mirrors the machine list: row r shows the r-th machine.
    void LoadFrom(const TMachineList& machines);
    void StoreTo(TMachineList& machines, const QDateTime& now = QDateTime::currentDateTime()) const;
    const std::array<ScaleRow, ScaleListLayout::RowCount>& rows() const { return FRows; }

private:
    void cellChanged(int row, int column);
    bool nameIsEmpty(int row, int column) const;

    std::array<ScaleRow, ScaleListLayout::RowCount> FRows;
};
