/*
 * Gives each test a temporary folder and names its files relative to it. A write that cannot open
 * its file writes nothing, and a failed read returns empty bytes.
 */
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempHome::TempHome() = default;

QString TempHome::path() const
{
    return FDir.path() + QLatin1Char('/');
}

QString TempHome::file(const QString& name) const
{
    return FDir.filePath(name);
}

void TempHome::write(const QString& name, const QByteArray& bytes) const
{
    // Creates any missing parent folders first, so names like "sub/x.dat" can be written.
    QDir().mkpath(QFileInfo(file(name)).path());
    QFile out(file(name));
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
}

QByteArray TempHome::read(const QString& name) const
{
    QFile in(file(name));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return in.readAll();
}
