#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QIODevice;

// A label file (".SCR") made by the label editor: a layout header and a background bitmap,
// little-endian throughout. Three forms, told apart by the first two bytes:
//   "BL": a 16-bit bitmap offset, the header record from offset 4, 8 extra bytes, the bitmap;
//   "AL": the header record from offset 2, 8 extra bytes, the bitmap;
//   anything else: a 296-byte old header from offset 0, then the bitmap.
// The header record of forms A and B is 504 bytes when its first 16-bit value is below 31,
// otherwise a 472-byte short record. Both short and old headers are widened to 504 bytes:
//   0 slot, 1 reserved, 2 width, 4 height, 6 31 field entries of 16 bytes, 502 bitmap format.
// A field entry: byte 0 in use, byte 1 reserved, 16-bit values at offsets 2 to 14. A short
// entry (15 bytes) has the in-use byte and six values (offset 14 becomes 0); the old header has
// 18 entries, the others read as not in use.
// The bitmap: height rows of width ÷ 8 bytes, one bit per pixel, set = black, most significant
// bit leftmost; width × 56 bytes are read instead when the format byte is 10 (column-stored).
// parseHead reads the bytes a head lacks as zero; a file that ends before its header or before
// the bitmap its header promises (an empty file, a copy cut off) is refused when read, since its
// image would be a label of zeros.
struct LabelFile {
    enum class Form { Old, A, B };

    static constexpr char TruncatedKey[] = "sLabelTruncated";

    static constexpr int HeaderSize = 504;
    static constexpr int ShortHeaderSize = 472;
    static constexpr int OldHeaderSize = 296;
    static constexpr int ExtraSize = 8;
    static constexpr int EntryCount = 31;
    static constexpr int EntrySize = 16;
    static constexpr int OldEntryCount = 18;
    static constexpr int ColumnFormat = 10;
    // The most bytes a file's header part takes: form B.
    static constexpr int MaxHeadSize = 4 + HeaderSize + ExtraSize;

    Form form = Form::Old;
    QByteArray header = QByteArray(HeaderSize, '\0'); // widened to 504 bytes
    QByteArray extra; // forms A and B: the 8 bytes after the header record
    qint64 bitmapOffset = 0;
    QByteArray bitmap; // as much of the bitmap as was read

    int width() const;
    int height() const;
    int format() const;
    // A 16-bit value of the header record.
    int value(int offset) const;
    // The bytes the bitmap takes in the file.
    qint64 bitmapSize() const;

    // The header part from the first bytes of a file.
    static LabelFile parseHead(QByteArrayView head);
    // Reads the header part from an open device; name is the file that errors name. Throws
    // ImageBuildError when the device cannot be read or ends within the header.
    static LabelFile readHead(QIODevice& source, const QString& name);
    // Then at most maxBytes of the bitmap: the header decides how much an image can take. Throws
    // ImageBuildError when the device holds fewer bytes of it.
    void readBitmap(QIODevice& source, qint64 maxBytes, const QString& name);
};
