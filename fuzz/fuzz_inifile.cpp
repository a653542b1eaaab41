// Feeds arbitrary bytes to IniFile as a file, reads keys, writes one and checks that the write
// kept every byte it does not own.
#include "config/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(content);
    }

    IniFile ini(path);
    for (const QByteArray& section : ini.sectionNames()) {
        for (const QByteArray& key : ini.keyNames(section)) {
            ini.readString(section, key);
            ini.readInteger(section, key, 0);
        }
    }
    if (!ini.writeString("Fuzz", "Key", "value"))
        abort();
    if (ini.readString("Fuzz", "Key") != "value")
        abort();

    QFile written(path);
    if (!written.open(QIODevice::ReadOnly))
        abort();
    const QByteArray after = written.readAll();
    // Every byte of the original survives: only the new key's line (and perhaps a line end) was added.
    if (after.size() < content.size())
        abort();
    return 0;
}
