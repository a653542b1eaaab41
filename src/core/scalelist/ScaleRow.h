#pragma once

#include "ScaleListLayout.h"

#include <QByteArray>
#include <QString>

#include <array>

// The texts of one scale list row, as bytes of the code page.
struct ScaleRow {
    std::array<QByteArray, ScaleListLayout::TextColumnCount> Cells;

    // Column 1..11; an empty text for any other column.
    QByteArray cell(int column) const;
    void setCell(int column, const QByteArray& text);

    bool isEmpty() const;
    QByteArray department() const { return cell(ScaleListLayout::ColDepartment); }
    QByteArray labelScale() const { return cell(ScaleListLayout::ColLabelScale); }
    // The address without surrounding blanks. The text "NULL" (any case), which a short line of
    // a list file leaves in the column, is no address: no workflow tries to reach a scale by it.
    QByteArray address() const;
    bool hasAddress() const { return !address().isEmpty(); }
    bool departmentMarked() const { return cell(ScaleListLayout::ColDepartmentMark) == "Y"; }
    bool selected() const { return cell(ScaleListLayout::ColSelectionMark) == "Y"; }

    friend bool operator==(const ScaleRow&, const ScaleRow&) = default;
};

// The scale list as a workflow sees it: taken when the workflow starts, so edits made while it
// runs do not change the rows it walks. With per-scale files on, a scale's PLU, update and
// hotkey files are TFerrumMachine::perScaleFileName(ProgramDirectory, ...) of its address.
struct ScaleListSnapshot {
    QString FileName; // the current scale list file, empty for a list never saved
    std::array<ScaleRow, ScaleListLayout::RowCount> Rows;
    bool PerScaleFiles = false;
    QString ProgramDirectory;

    // Row 1..98.
    const ScaleRow& row(int row) const { return Rows[static_cast<size_t>(row - 1)]; }
    // The file named by the nearest cell of the column at or above the row that is not empty
    // (nor "NULL"), a relative name taken in workDirectory; empty when there is none.
    QString nearestFile(int row, int column, const QString& workDirectory) const;
};
