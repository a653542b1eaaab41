/*
 * Splits a line at a delimiter of any length into views over the line. The second overload copies
 * them into owned byte arrays.
 */
#include "DelimitedLine.h"

namespace DelimitedLine {

void split(QByteArrayView line, QByteArrayView delimiter, Pieces& pieces, qsizetype limit)
{
    pieces.clear();
    if (delimiter.isEmpty()) {
        pieces.append(line);
        return;
    }
    qsizetype from = 0;
    // With limit 2, "a,b,c" stops after "a" and "b"; an empty line gives no pieces at all.
    while (from < line.size() && pieces.size() < limit) {
        const qsizetype at = line.indexOf(delimiter, from);
        if (at < 0) {
            pieces.append(line.sliced(from));
            return;
        }
        pieces.append(line.sliced(from, at - from));
        from = at + delimiter.size();
    }
}

QByteArrayList split(QByteArrayView line, QByteArrayView delimiter)
{
    Pieces pieces;
    split(line, delimiter, pieces);
    QByteArrayList result;
    for (const QByteArrayView piece : pieces)
        result.append(piece.toByteArray());
    return result;
}

} // namespace DelimitedLine
