/*
 * Stores decoded values as fixed cells, row after row, and appends each text's bytes to one shared
 * string that the cell points into by offset and size. The cell for row r and column c is at r ×
 * columns + c.
 */
#include "SaleRows.h"

#include <algorithm>

SaleRows::SaleRows(int columns, qsizetype expectedRows)
    : FColumns(columns)
{
    if (expectedRows > 0)
        FCells.reserve(static_cast<size_t>(expectedRows) * static_cast<size_t>(std::max(columns, 0)));
}

SaleValue SaleRows::value(qsizetype row, int column) const
{
    // With 5 columns, row 2, column 3 is cell 13. A text cell becomes a view into FTexts, which
    // the next appendText may move.
    const Cell& cell = FCells[static_cast<size_t>(row * FColumns + column)];
    switch (cell.type) {
    case SaleValue::Type::Integer:
        return SaleValue::ofInteger(cell.integer);
    case SaleValue::Type::Real:
        return SaleValue::ofReal(cell.real);
    case SaleValue::Type::Text:
        return SaleValue::ofText(QByteArrayView(FTexts.data() + cell.offset, cell.size));
    case SaleValue::Type::Null:
        break;
    }
    return SaleValue();
}

SaleRow SaleRows::row(qsizetype row) const
{
    SaleRow values;
    values.reserve(FColumns);
    for (int column = 0; column < FColumns; ++column)
        values << value(row, column).toVariant();
    return values;
}

void SaleRows::appendNull()
{
    Cell cell;
    // The union has no default member, so a null cell still writes one to leave nothing
    // uninitialised.
    cell.integer = 0;
    FCells.push_back(cell);
}

void SaleRows::appendInteger(qint64 value)
{
    Cell cell;
    cell.integer = value;
    cell.type = SaleValue::Type::Integer;
    FCells.push_back(cell);
}

void SaleRows::appendReal(double value)
{
    Cell cell;
    cell.real = value;
    cell.type = SaleValue::Type::Real;
    FCells.push_back(cell);
}

void SaleRows::appendText(QByteArrayView bytes)
{
    Cell cell;
    cell.offset = static_cast<qint64>(FTexts.size());
    cell.size = static_cast<qint32>(bytes.size());
    cell.type = SaleValue::Type::Text;
    FTexts.append(bytes.data(), static_cast<size_t>(bytes.size()));
    FCells.push_back(cell);
}
