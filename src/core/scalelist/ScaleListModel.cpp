/*
 * Holds the 98 scale rows as code-page bytes and serves them to Qt views, applying the grid's
 * typing, mark and file-prompt rules. Each cell edit goes through setCell, which ignores cells out
 * of range and unchanged texts, and signals dataChanged for that one cell; Clear and LoadFrom
 * reset the whole model instead. LoadFrom copies the machine list's texts in and StoreTo hands the
 * rows back to TMachineList::StoreRows, so grid and list meet only through those two calls.
 */
#include "ScaleListModel.h"

#include "FileCellRules.h"
#include "TMachineList.h"
#include "config/CodePage.h"
#include "config/LanguageTable.h"
#include "config/TextRules.h"

using namespace ScaleListLayout;

ScaleListModel::ScaleListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int ScaleListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : RowCount;
}

int ScaleListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : GridColumnCount;
}

QVariant ScaleListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Model rows start at 0 and scale rows at 1, so model row 0 is scale row 1.
    const int scaleRow = index.row() + 1;
    if (index.column() == ColRowNumber)
        return role == Qt::DisplayRole ? QVariant(QString::number(scaleRow)) : QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return CodePage::toText(cell(scaleRow, index.column()));
    case RawTextRole:
        return cell(scaleRow, index.column());
    default:
        return {};
    }
}

QVariant ScaleListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(QString::number(section + 1)) : QVariant();
    if (section < 0 || section >= GridColumnCount)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // The title key ends in the column number, so column 3 reads sFerrumFieldTitle3.
        return GetLangText("sFerrumFieldTitle" + QByteArray::number(section));
    case Qt::ToolTipRole:
    case Qt::StatusTipRole:
        if (isTextColumn(section))
            return GetLangText("sFerrumFieldtips" + QByteArray::number(section));
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags ScaleListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == ColRowNumber)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (acceptsTyping(index.column()))
        result |= Qt::ItemIsEditable;
    if (acceptsFileFromList(index.column()))
        result |= Qt::ItemIsDropEnabled;
    return result;
}

bool ScaleListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    const int scaleRow = index.row() + 1;
    if (role == Qt::EditRole)
        return TypeText(scaleRow, index.column(), value.toString());
    if (role == RawTextRole && isTextColumn(index.column())) {
        setCell(scaleRow, index.column(), value.toByteArray());
        return true;
    }
    return false;
}

QByteArray ScaleListModel::cell(int row, int column) const
{
    if (!isRow(row))
        return {};
    return this->row(row).cell(column);
}

void ScaleListModel::setCell(int row, int column, const QByteArray& text)
{
    // An unchanged text returns early, so an edit that changes nothing emits no dataChanged.
    if (!isRow(row) || !isTextColumn(column) || cell(row, column) == text)
        return;
    FRows[static_cast<size_t>(row - 1)].setCell(column, text);
    cellChanged(row, column);
}

void ScaleListModel::cellChanged(int row, int column)
{
    const QModelIndex changed = index(row - 1, column);
    emit dataChanged(changed, changed);
}

bool ScaleListModel::TypeText(int row, int column, QStringView text)
{
    if (!isRow(row) || !acceptsTyping(column))
        return false;
    QString cleaned = text.toString();
    for (QChar& c : cleaned) {
        if (c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(0))
            c = u' ';
    }
    const QByteArray bytes = CodePage::fromText(cleaned);
    // The limit counts encoded bytes, not characters: with the department's 40, a text that
    // encodes to 41 bytes is refused.
    if (bytes.size() > maximumLength(column))
        return false;
    setCell(row, column, bytes);
    return true;
}

bool ScaleListModel::nameIsEmpty(int row, int column) const
{
    return TextRules::trimmed(cell(row, column)).isEmpty();
}

ScaleListModel::SpaceAction ScaleListModel::PressSpace(int row, int column)
{
    if (!isRow(row))
        return SpaceAction::None;
    if (isFileColumn(column))
        return nameIsEmpty(row, column) ? SpaceAction::AskFileName : SpaceAction::OpenEditor;
    if (!isMarkColumn(column))
        return SpaceAction::None;

    // column + 1 is the name beside the mark: the department for the department mark, the label
    // scale for the selection mark.
    if (nameIsEmpty(row, column + 1)) {
        setCell(row, column, {});
        return SpaceAction::MarkChanged;
    }
    const QByteArray mark = cell(row, column) == "Y" ? QByteArray() : QByteArray("Y");
    setCell(row, column, mark);
    if (column == ColDepartmentMark) {
        // Example: switching row 4 on, where rows 5 and 6 have no department name and row 7 has
        // one, sets the selection mark of rows 4, 5 and 6 wherever they have a label-scale name
        // and stops at row 7.
        for (int r = row; r <= RowCount; ++r) {
            if (r > row && !nameIsEmpty(r, ColDepartment))
                break;
            if (!nameIsEmpty(r, ColLabelScale))
                setCell(r, ColSelectionMark, mark);
        }
    }
    return SpaceAction::MarkChanged;
}

void ScaleListModel::ClearCell(int row, int column)
{
    setCell(row, column, {});
}

bool ScaleListModel::AcceptPromptedName(int row, int column, QStringView typed, const QString& workDirectory)
{
    if (!isRow(row))
        return false;
    const std::optional<QByteArray> name = FileCellRules::acceptPromptedName(column, typed, workDirectory);
    if (!name)
        return false;
    setCell(row, column, *name);
    return true;
}

void ScaleListModel::Clear()
{
    beginResetModel();
    // Setting each row to a default ScaleRow empties all 11 texts of all 98 rows between the reset
    // signals.
    FRows.fill(ScaleRow());
    endResetModel();
}

void ScaleListModel::LoadFrom(const TMachineList& machines)
{
    beginResetModel();
    FRows.fill(ScaleRow());
    // Machines after the 98th are not shown; rows past the machine count stay empty.
    const int shown = std::min(machines.Count(), RowCount);
    for (int i = 0; i < shown; ++i)
        FRows[static_cast<size_t>(i)] = machines.Item(i)->Columns;
    endResetModel();
}

void ScaleListModel::StoreTo(TMachineList& machines, const QDateTime& now) const
{
    // The list renumbers its machines 1..98 from these rows, so after this call it holds exactly
    // 98 machines.
    machines.StoreRows(FRows, now);
}
