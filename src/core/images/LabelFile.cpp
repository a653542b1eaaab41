/*
 * Parses the three label file forms into one 504-byte header layout and reads the background
 * bitmap. parseHead pads the head to its largest size so every fixed offset below can be read
 * without bounds checks. readHead reads that head from a device and checks that the file reaches
 * the bitmap offset; readBitmap then seeks there on the same device and reads at most the bytes
 * asked for, refusing a file that ends too early.
 */
#include "LabelFile.h"

#include "ImageBuildError.h"

#include <QIODevice>

#include <algorithm>

namespace {

// A short entry: the in-use byte and six 16-bit values.
constexpr int kShortEntrySize = 15;
constexpr int kShortValues = 6;
// Column-stored bitmaps take 56 bytes per pixel column.
constexpr int kColumnBytesPerPixel = 56;

QByteArray sizeText(qint64 size, qint64 needed)
{
    return QByteArray::number(size) + " of " + QByteArray::number(needed) + " bytes";
}

void copy(QByteArray& to, int at, QByteArrayView from, int offset, int count)
{
    // No bounds checks: it relies on parseHead having padded the head to MaxHeadSize.
    std::copy_n(from.data() + offset, count, to.data() + at);
}

QByteArray widenShort(QByteArrayView record)
{
    QByteArray header(LabelFile::HeaderSize, '\0');
    // Short layout: byte 0 slot, bytes 1–4 width and height, entries from byte 5, then the format.
    // Entry 2 maps from byte 35 to 38, its values from 36–47 to 40–51; offset 14 of each entry
    // stays zero.
    header[0] = record[0];
    copy(header, 2, record, 1, 4); // width, height
    for (int i = 0; i < LabelFile::EntryCount; ++i) {
        const int from = 5 + i * kShortEntrySize;
        const int to = 6 + i * LabelFile::EntrySize;
        header[to] = record[from];
        copy(header, to + 2, record, from + 1, kShortValues * 2);
    }
    // The format follows the last short entry, at 5 + 31 × 15 = 470.
    copy(header, 502, record, 5 + LabelFile::EntryCount * kShortEntrySize, 2);
    return header;
}

QByteArray widenOld(QByteArrayView record)
{
    QByteArray header(LabelFile::HeaderSize, '\0');
    // Width, height and 18 entries keep their offsets (bytes 2 to 293); entries 18–30 stay zero,
    // so they read as not in use.
    copy(header, 2, record, 2, 4 + LabelFile::OldEntryCount * LabelFile::EntrySize);
    // The old header's last two bytes, 294–295, give the format.
    copy(header, 502, record, LabelFile::OldHeaderSize - 2, 2);
    return header;
}

} // namespace

int LabelFile::value(int offset) const
{
    // Bytes 0x40 0x01 give 320.
    return static_cast<unsigned char>(header[offset]) | static_cast<unsigned char>(header[offset + 1]) << 8;
}

int LabelFile::width() const
{
    return value(2);
}

int LabelFile::height() const
{
    return value(4);
}

int LabelFile::format() const
{
    return static_cast<unsigned char>(header[502]);
}

qint64 LabelFile::bitmapSize() const
{
    // Width 384 in column format gives 21504 bytes; otherwise height 200 and width 384 give 200 ×
    // 48 = 9600. A width that is not a multiple of 8 loses its last pixels.
    if (format() == ColumnFormat)
        return qint64(width()) * kColumnBytesPerPixel;
    return qint64(height()) * (width() / 8);
}

LabelFile LabelFile::parseHead(QByteArrayView head)
{
    // A shorter head reads as zeros past its end; a longer one is cut to 516 bytes.
    QByteArray bytes = head.first(std::min<qsizetype>(head.size(), MaxHeadSize)).toByteArray();
    bytes.resize(MaxHeadSize, '\0');
    LabelFile file;
    int start = 0;
    // Form B's stored bitmap offset in bytes 2–3 is not read; bitmapOffset is worked out from the
    // record sizes below.
    if (bytes.startsWith("BL")) {
        file.form = Form::B;
        start = 4;
    } else if (bytes.startsWith("AL")) {
        file.form = Form::A;
        start = 2;
    }
    const QByteArrayView record = QByteArrayView(bytes).sliced(start);
    if (file.form == Form::Old) {
        file.header = widenOld(record);
        file.bitmapOffset = OldHeaderSize;
        return file;
    }
    // A full record starts with slot and reserved byte (slot 6 gives 6); a short one with slot and
    // width's low byte, so slot 6 and width 384 give 0x8006, read as short.
    const bool full = (static_cast<unsigned char>(record[0]) | static_cast<unsigned char>(record[1]) << 8) < 31;
    const int recordSize = full ? HeaderSize : ShortHeaderSize;
    file.header = full ? record.first(HeaderSize).toByteArray() : widenShort(record);
    file.extra = record.sliced(recordSize, ExtraSize).toByteArray();
    // Form A with a short record: 2 + 472 + 8 = 482; form B with a full one: 4 + 504 + 8 = 516.
    file.bitmapOffset = start + recordSize + ExtraSize;
    return file;
}

LabelFile LabelFile::readHead(QIODevice& source, const QString& name)
{
    const QByteArray head = source.read(MaxHeadSize);
    // A short read is accepted only at the end of the device, where a small file simply has no
    // more bytes.
    if (head.size() < MaxHeadSize && !source.atEnd())
        throw ImageBuildError(name, 0, "sFileOpenError", source.errorString().toUtf8());
    LabelFile file = parseHead(head);
    // Gives a message such as "100 of 482 bytes".
    if (source.size() < file.bitmapOffset)
        throw ImageBuildError(name, 0, TruncatedKey, sizeText(source.size(), file.bitmapOffset));
    return file;
}

void LabelFile::readBitmap(QIODevice& source, qint64 maxBytes, const QString& name)
{
    // Zero width, height or maxBytes gives an empty bitmap without an error.
    const qint64 wanted = std::min(bitmapSize(), maxBytes);
    bitmap.clear();
    if (wanted <= 0)
        return;
    // Checked before seeking so the error can state how many bytes the file has and needs.
    if (source.size() - bitmapOffset < wanted)
        throw ImageBuildError(name, 0, TruncatedKey, sizeText(source.size(), bitmapOffset + wanted));
    if (!source.seek(bitmapOffset))
        throw ImageBuildError(name, 0, "sFileOpenError", source.errorString().toUtf8());
    // A short read here means the device failed after the size check.
    bitmap = source.read(wanted);
    if (bitmap.size() < wanted)
        throw ImageBuildError(name, 0, "sFileOpenError", source.errorString().toUtf8());
}
