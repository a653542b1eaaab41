/*
 * Builds fixed-size memory-block records for scale images and writes image files through
 * QSaveFile, which replaces the target only on commit. saveIfChanged avoids a disk write when a
 * small file already holds the same bytes. appendRecord lays out command, address and data in
 * place, then hands the record to ScalePacket::seal; record is the same for a single record on its
 * own.
 */
#include "ImageFile.h"

#include "ImageBuildError.h"

#include "config/FileRead.h"
#include "link/ScalePacket.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cstring>

namespace ImageFile {

void save(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ImageBuildError(path, 0, "sFileWriteError", file.errorString().toUtf8());
}

void saveIfChanged(const QString& path, const QByteArray& bytes)
{
    constexpr qint64 kCompareUpTo = 64 * 1024;
    // Only images of at most 64 KiB are compared: the file size is checked first so a differing
    // file is not read, then its bytes are read back and compared; a larger image is always
    // rewritten.
    if (bytes.size() <= kCompareUpTo && QFileInfo(path).size() == bytes.size() && FileRead::read(path, kCompareUpTo) == bytes)
        return;
    save(path, bytes);
}

void appendRecord(QByteArray& image, quint8 command, quint16 address, QByteArrayView data)
{
    const qsizetype start = image.size();
    // Data past 256 bytes is dropped; with 100 data bytes, offsets 103 to 258 are zeroed at the
    // memset below.
    const qsizetype copied = std::min<qsizetype>(data.size(), DataSize);
    image.resize(start + RecordSize);
    auto* record = reinterpret_cast<unsigned char*>(image.data() + start);
    record[0] = command;
    // Little-endian: address 0x1234 gives 0x34 then 0x12.
    record[1] = static_cast<unsigned char>(address & 0xFF);
    record[2] = static_cast<unsigned char>(address >> 8);
    if (copied > 0)
        std::memcpy(record + 3, data.data(), static_cast<size_t>(copied));
    std::memset(record + 3 + copied, 0, static_cast<size_t>(DataSize - copied));
    // Called after all 259 leading bytes are final, so the seal covers the finished contents.
    ScalePacket::seal(record);
}

QByteArray record(quint8 command, quint16 address, QByteArrayView data)
{
    QByteArray image;
    appendRecord(image, command, address, data);
    return image;
}

} // namespace ImageFile
