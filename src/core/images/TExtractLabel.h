#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Turns a label's background bitmap (height rows of width ÷ 8 bytes, one bit per pixel, the most
// significant bit leftmost) into the rows a scale keeps: one row of 72 bytes per source row on a
// scale whose first label flag is 0, of 56 bytes otherwise; the pixel bytes first, the rest zero.
// A source row wider than the scale's row is cut to it; bitmap bytes that are missing read as
// zero. The result stream is the source of the background blocks.
class TExtractLabel
{
public:
    enum class RowMode { Bytes72, Bytes56 };

    TExtractLabel(int width, int height, QByteArrayView bitmap, RowMode mode);

    static int rowSize(RowMode mode) { return mode == RowMode::Bytes72 ? 72 : 56; }
    static RowMode modeForLabelFlag(int firstLabelFlag) { return firstLabelFlag == 0 ? RowMode::Bytes72 : RowMode::Bytes56; }

    // height × row size bytes.
    qint64 streamSize() const { return qint64(FHeight) * rowSize(FMode); }
    QByteArray stream() const;

private:
    int FWidth;
    int FHeight;
    QByteArrayView FBitmap;
    RowMode FMode;
};
