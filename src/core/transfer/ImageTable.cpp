/*
 * Looks up the fixed table of downloadable images by index and finds each image's file, base
 * address and bytes. entry bounds-checks an index against the table. filePath uses entry to locate
 * the file in the program folder. readFile reads that path into an ImageSet. baseAddress picks
 * where a raw image starts, from the scale's memory map.
 */
#include "ImageTable.h"

#include "config/FileRead.h"
#include "images/ImageSet.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace ImageTable {

namespace {

// Rows are in index order, so row i must match Index constant i (row 3 is USER.FNT,
// Index::UserFont). A command of -1 marks a record file; any other value is the command byte of a
// raw image.
constexpr std::array<Entry, Count> Entries { {
    { "FUNCTION.USR", -1, "Function set" },
    { "PLU.USR", -1, "PLU" },
    { "MES.USR", -1, "Message" },
    { "USER.FNT", 7, "User Font" },
    { "USER.IDX", 8, "User index" },
    { "LABELD0.USR", -1, "Label D0" },
    { "LABELD1.USR", -1, "Label D1" },
    { "8X16.FNT", 3, "8x16 Font" },
    { "8X24.FNT", 4, "8x24 Font" },
    { "16X32.FNT", 5, "16x32 Font" },
    { "12X24.FNT", 6, "12x24 Font" },
    { "LFZK.FNT", 7, "LFZK" },
    { "IM.BIN", 0, "Input method" },
    { "CLEARACT.USR", -1, "Clear account" },
    { "UNITS.USR", -1, "User weight unit" },
    { "8H16.FNT", 149, "8H16 Font" },
    { "16H16.FNT", 148, "16H16 Font" },
    { "Other.Hex", 146, "Other Font" },
    { "Other.FNT", 147, "Other Font" },
    { "MAPPED.USR", 119, "MAPPED" },
    { "Logo.hex", 20, "DownLoad logo" },
    { "24L24.FNT", 148, "24x24 Font" },
    { "12L24.FNT", 149, "12x24 Font" },
    { "Hotkey.hex", -1, "Hotkey" },
    { "gb3s1516.bin", 150, "gb3s1516.bin" },
} };

} // namespace

std::optional<Entry> entry(int index)
{
    // A negative or too large index gives nothing instead of reading past the array, and filePath
    // then returns an empty path.
    if (index < 0 || index >= Count)
        return std::nullopt;
    return Entries[static_cast<size_t>(index)];
}

int baseAddress(int index, const MemoryMap& map, bool plainClass)
{
    // Only the user font, user index and LFZK depend on the class: the plain class takes the plain
    // fields, every larger class the Ext fields. Any index not listed, including the record
    // images, gets 0.
    switch (index) {
    case Index::UserFont:
        return plainClass ? map.Font24x24 : map.Font24x24Ext;
    case Index::UserIndex:
        return plainClass ? map.Index24x24 : map.Index24x24Ext;
    case Index::Font8x16:
        return map.Font8x16;
    case Index::Font8x24:
        return map.Font8x24;
    case Index::Font16x32:
        return map.Font16x32;
    case Index::Lfzk:
        return plainClass ? map.LFZK : map.LFZKExt;
    case Index::InputMethod:
        return map.IM;
    default:
        return 0;
    }
}

QString filePath(const QString& programFolder, int index)
{
    const std::optional<Entry> image = entry(index);
    if (!image)
        return {};
    const QString name = QString::fromLatin1(image->fileName);
    const QString exact = programFolder + name;
    // The exact name is tried first, so the folder is listed only when that name is absent.
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList present = QDir(programFolder).entryList(QDir::Files);
    for (const QString& candidate : present) {
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return programFolder + candidate;
    }
    // With no match in any case, the exact path is still returned, so the reader reports that path
    // as missing.
    return exact;
}

void readFile(ImageSet& images, const QString& programFolder, int index)
{
    const QString path = filePath(programFolder, index);
    FileRead::Problem problem;
    std::optional<QByteArray> bytes = FileRead::read(path, FileRead::ImageLimit, &problem);
    if (!bytes) {
        // A missing file leaves the image out of the set without a message; any other read failure
        // is recorded against the index.
        if (!problem.missing())
            images.insertProblem(index, problem.message(path));
        return;
    }
    images.insert(index, std::move(*bytes));
}

} // namespace ImageTable
