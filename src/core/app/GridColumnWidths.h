#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

class IniFile;

// Column widths of a string grid kept from one run to the next in "GrdFieldcfg.cfg" in the
// program folder: section "TESSRA StringGrid", one key per column named by the window, ".", the
// grid and "[n]" (FerrumForm.StringGrid1[6]), the width in pixels as its value.
namespace GridColumnWidths {

inline constexpr char FileName[] = "GrdFieldcfg.cfg";
inline constexpr char Section[] = "TESSRA StringGrid";

QString filePath(const QString& programFolder);
QByteArray key(const QByteArray& window, const QByteArray& grid, int column);

// The stored widths of columns first..last that are above 0; a missing, non-numeric or
// non-positive width is left out (the column keeps its computed width).
QMap<int, int> read(const IniFile& file, const QByteArray& window, const QByteArray& grid, int first, int last);
// Writes every given width in one save; false when the file could not be written.
bool write(IniFile& file, const QByteArray& window, const QByteArray& grid, const QMap<int, int>& widths);

} // namespace GridColumnWidths
