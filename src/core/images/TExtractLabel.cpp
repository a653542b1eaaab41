/*
 * Copies each source row of a one-bit bitmap into the front of a zero-filled row of the scale's
 * width, stopping where the bitmap ends.
 */
#include "TExtractLabel.h"

#include <algorithm>

TExtractLabel::TExtractLabel(int width, int height, QByteArrayView bitmap, RowMode mode)
    : FWidth(std::max(width, 0))
    , FHeight(std::max(height, 0))
    , FBitmap(bitmap)
    , FMode(mode)
{
}

QByteArray TExtractLabel::stream() const
{
    const int size = rowSize(FMode);
    // Integer division: width 100 gives 12 source bytes per row, which also sets where each row
    // starts.
    const qint64 sourceRow = FWidth / 8;
    const qint64 pixelBytes = std::min<qint64>(sourceRow, size);
    QByteArray rows(streamSize(), '\0');
    for (qint64 row = 0; row < FHeight; ++row) {
        const qint64 from = row * sourceRow;
        // Rows from here on stay all zero.
        if (from >= FBitmap.size())
            break;
        const qint64 count = std::min(pixelBytes, FBitmap.size() - from);
        std::copy_n(FBitmap.data() + from, count, rows.data() + row * size);
    }
    return rows;
}
