#pragma once

#include "SaleValue.h"

#include <string>
#include <vector>

// Rows of a statement held compactly, as a view keeps its pages: a cell of 16 bytes per value and
// the texts of every row one after another in one buffer, rather than a variant and an allocation
// for each value.
class SaleRows
{
public:
    explicit SaleRows(int columns = 0, qsizetype expectedRows = 0);

    qsizetype size() const { return FColumns > 0 ? static_cast<qsizetype>(FCells.size()) / FColumns : 0; }
    bool isEmpty() const { return FCells.empty(); }
    int columnCount() const { return FColumns; }
    // Valid while these rows are neither changed nor gone.
    SaleValue value(qsizetype row, int column) const;
    SaleRow row(qsizetype row) const;

    // Values of the row being read, column after column.
    void appendNull();
    void appendInteger(qint64 value);
    void appendReal(double value);
    void appendText(QByteArrayView bytes);

private:
    struct Cell {
        union {
            qint64 integer;
            double real;
            qint64 offset; // of a text in FTexts
        };
        qint32 size = 0; // of a text
        SaleValue::Type type = SaleValue::Type::Null;
    };

    int FColumns = 0;
    std::vector<Cell> FCells;
    std::string FTexts;
};
