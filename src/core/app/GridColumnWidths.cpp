/*
 * Keeps grid column widths in an IniFile, one key per column as built by key(). read returns only
 * the columns stored with a positive width, and write saves all given widths together.
 */
#include "GridColumnWidths.h"

#include "config/FileNames.h"
#include "config/IniFile.h"

namespace GridColumnWidths {

QString filePath(const QString& programFolder)
{
    return FileNames::findNoCase(programFolder, QString::fromLatin1(FileName));
}

QByteArray key(const QByteArray& window, const QByteArray& grid, int column)
{
    // For example, window "FerrumForm", grid "StringGrid1" and column 6 give
    // "FerrumForm.StringGrid1[6]".
    return window + '.' + grid + '[' + QByteArray::number(column) + ']';
}

QMap<int, int> read(const IniFile& file, const QByteArray& window, const QByteArray& grid, int first, int last)
{
    QMap<int, int> widths;
    for (int column = first; column <= last; ++column) {
        const int width = file.readInteger(Section, key(window, grid, column), 0);
        if (width > 0)
            widths.insert(column, width);
    }
    return widths;
}

bool write(IniFile& file, const QByteArray& window, const QByteArray& grid, const QMap<int, int>& widths)
{
    // Inside the batch, the writes are saved together by commitBatch, whose result is returned.
    file.beginBatch();
    for (auto it = widths.cbegin(); it != widths.cend(); ++it)
        file.writeInteger(Section, key(window, grid, it.key()), it.value());
    return file.commitBatch();
}

} // namespace GridColumnWidths
