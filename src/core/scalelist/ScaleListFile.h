#pragma once

#include "ScaleListError.h"
#include "TFerrumMachine.h"

#include "config/FileRead.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// The scale list file (*.L32): text in the code page, one line per scale row, each line 14 fields
// that each end in a TAB (the 11 column texts, the row number, the first task's enabled flag and
// its start as "yyyy-MM-dd HH:mm:ss"), lines ended by CR LF.
//
// Reading takes lines ended by CR LF, LF or a lone CR; a UTF-8 or UTF-16LE byte-order mark
// decides the encoding, else the bytes are the code page's. Blank lines are skipped but counted.
// A file that cannot be a scale list is refused as a whole, naming the file and the line:
// not a regular file (a folder, a pipe, a device), larger than MaximumFileSize, a column text of a used line longer than MaximumTextLength, or a
// NUL byte in a used line (a binary file, or UTF-16 text without its mark). The limits keep
// every file the program writes (98 lines of 11 texts) readable again.
namespace ScaleListFile {

constexpr qint64 MaximumFileSize = FileRead::ListLimit;
constexpr qsizetype MaximumTextLength = 4096;

// Message keys.
inline constexpr char OpenErrorKey[] = "sScaleListOpenError";
inline constexpr char TooLargeKey[] = "sScaleListTooLarge";
inline constexpr char TextTooLongKey[] = "sScaleListTextTooLong";
inline constexpr char NotTextKey[] = "sScaleListNotText";
inline constexpr char SaveErrorKey[] = "sScaleListSaveError";

struct Line {
    int Number = 0; // in the file, blank lines counted, from 1
    QByteArray Text;
};

struct Content {
    QList<Line> Lines; // the first 98 non-blank lines
    bool MoreLines = false; // the file holds further non-blank lines, which are left out
};

bool parse(QByteArrayView bytes, const QString& fileName, Content& content, ScaleListError& error);
bool read(const QString& fileName, Content& content, ScaleListError& error);

// One line of the file for a machine, CR LF included. A TAB, CR, LF or NUL inside a text would
// break the line apart, so it is written as a blank.
QByteArray formatLine(const TFerrumMachine& machine);

// Writes the whole file at once: it is either fully replaced or left as it was.
bool write(const QString& fileName, const QByteArray& bytes, ScaleListError& error);

} // namespace ScaleListFile
