#pragma once

#include "HotkeyBoard.h"

#include <QByteArray>
#include <QString>

// The layout file of the hotkey editor (".HotKey"): one line per key page with the PLU, the
// page's colours and font, the key's flags and its picture, in 28 fields. Each field is followed
// by a run of TABs of a fixed length (two after fields 2 and 12, five after field 13, one after
// the others; the line's last run is left off), so an empty field still keeps its place: a reader
// takes the text up to the next TAB and skips the run of that field.
//
// Fields used: 1 PLU number, 2 name, 3 price, 4 background colour, 5 key position 0..111,
// 6 key in use (0/1), 7 font name, 8 font size, 10 font style (bit 0 bold, 1 italic,
// 2 underline, 3 strike-out), 11 font colour, 13 second page on (0/1), 24 page (1 or 2), 25
// picture path. Colours are stored as the desktop's colour numbers (red in the low byte).
namespace HotkeyLayoutFile {

constexpr int FieldCount = 28;
inline constexpr char Suffix[] = "HotKey";

// Whether the file is a layout file (extension ".HotKey" in any letter case).
bool isLayoutFile(const QString& path);

// Reads layout lines onto a reset board. A line whose key position is not 0..111 or whose page
// is not 1 or 2 is left out. A picture path of at least 5 characters (trimmed) is shown, a
// shorter one hides the picture.
HotkeyBoard parse(const QByteArray& text);
// Reads a layout file; throws DataFileError naming the file when it cannot be read.
HotkeyBoard read(const QString& path);

// The lines of a board: the first page of every key, and the second page of every key that uses
// it or holds a PLU there.
QByteArray format(const HotkeyBoard& board);

} // namespace HotkeyLayoutFile
