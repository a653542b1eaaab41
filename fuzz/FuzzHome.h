#pragma once

// Shared by the fuzz targets: a program folder in a temporary directory with whole-file writes
// and reads; for the PLU pass also a QGuiApplication on the offscreen platform (glyphs are drawn
// while codes are given out) and the image settings of a Chinese installation, the richest path
// through the builders.
#include "images/ImageSettings.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

// The font engine keeps process-wide caches (fontconfig, FreeType, HarfBuzz, Qt's font database)
// that the leak checker would report once per new glyph; none of them is memory of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libfreetype\nleak:libharfbuzz\nleak:libQt6Gui\n";
}

namespace FuzzHome {

inline QTemporaryDir& dir()
{
    static QTemporaryDir home;
    return home;
}

inline void start(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
}

inline QString write(const QString& name, const QByteArray& bytes)
{
    const QString path = dir().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        abort();
    file.write(bytes);
    return path;
}

inline QByteArray read(const QString& name)
{
    QFile file(dir().filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline ImageSettings settings()
{
    ImageSettings s;
    s.programFolder = dir().path() + QLatin1Char('/');
    s.languageCode = "CHINESE";
    s.area = "CHINA";
    s.isShowRecomdays = true;
    s.isShowIce = true;
    s.labelLineWidths.insert(1, 7);
    return s;
}

// Every record of a 261-byte image carries the sum of its first 259 bytes.
inline void checkRecords(const QByteArray& image, bool blankSlotsAllowed)
{
    if (image.size() % 261 != 0)
        abort();
    for (qsizetype at = 0; at < image.size(); at += 261) {
        const auto* r = reinterpret_cast<const unsigned char*>(image.constData() + at);
        unsigned sum = 0;
        for (int i = 0; i < 259; ++i)
            sum += r[i];
        const unsigned stored = r[259] + 256u * r[260];
        const bool blank = blankSlotsAllowed && r[0] == 98 && stored == 0xFFFF;
        if (stored != (sum & 0xFFFF) && !blank)
            abort();
    }
}

} // namespace FuzzHome
