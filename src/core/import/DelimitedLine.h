#pragma once

#include <QByteArrayList>
#include <QByteArrayView>
#include <QVarLengthArray>

// The fields of one line of a delimited foreign PLU file. The line is cut at each delimiter: a
// delimiter at the start of what is left gives an empty field, the text before it is the next
// field, and what follows the last delimiter is the last field (nothing after a trailing
// delimiter gives no field). An empty delimiter leaves the whole line as one field.
namespace DelimitedLine {

using Pieces = QVarLengthArray<QByteArrayView, 32>;

// Views into line; at most limit pieces are taken (the rest of the line is not needed).
void split(QByteArrayView line, QByteArrayView delimiter, Pieces& pieces, qsizetype limit = 1 << 30);
QByteArrayList split(QByteArrayView line, QByteArrayView delimiter);

} // namespace DelimitedLine
