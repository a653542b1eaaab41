/*
 * Reads and writes whole files. A failed open gives false or empty bytes, so an unreadable file
 * reads as empty.
 */
#include "TestFiles.h"

#include <QFile>

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
