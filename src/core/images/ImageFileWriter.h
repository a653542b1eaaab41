#pragma once

#include "ImageBuildError.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// Writes image files on a thread of its own, so that a download goes on sending while the files
// that people and tools look at are written (each waits for the disk). Files are written whole
// and atomically (ImageFile::saveIfChanged), in the order they were asked for; a file asked for
// again before it was written is written once, with the later bytes. A producer given instead of
// bytes is called on the writer's thread, so bytes that only the file needs are made there too.
namespace ImageFileWriter {

void save(const QString& path, QByteArray bytes);
void save(const QString& path, std::function<QByteArray()> produce);

// Waits until every file asked for so far is written, and gives the writes that failed since
// the last wait: the file and the reason.
QList<ImageBuildError> wait();
// Waits the same, keeping the failures for wait(): before files that may have been asked for
// are read as inputs.
void flush();

} // namespace ImageFileWriter
