#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Scale images and the files beside them are written whole and atomically: a failed or
// interrupted write leaves the previous file as it was.
namespace ImageFile {

constexpr int RecordSize = 261;
constexpr int DataSize = 256;

// Saves bytes over path; throws ImageBuildError naming the file when that fails.
void save(const QString& path, const QByteArray& bytes);
// The same, but a small file that already holds exactly these bytes is left as it is (each save
// waits for the disk).
void saveIfChanged(const QString& path, const QByteArray& bytes);

// Appends one 261-byte memory-block record: command byte, block address (little-endian), 256 data
// bytes (zero-padded), and the 16-bit sum of the first 259 bytes (little-endian).
void appendRecord(QByteArray& image, quint8 command, quint16 address, QByteArrayView data);
QByteArray record(quint8 command, quint16 address, QByteArrayView data);

} // namespace ImageFile
