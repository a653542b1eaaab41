#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The 224 PLU hotkeys of a scale: entry k − 1 holds the PLU number of key k as decimal text.
// "-1", an empty entry, a text that is not a number and a negative number all mean no PLU.
namespace HotkeyKeys {

constexpr int Count = 224;
using KeyList = QList<QByteArray>;

// The key file made from a PLU text file, in the work folder.
inline constexpr char DerivedFileName[] = "tempRdKey.Key";

// Whether the file is a key file (extension ".KEY" in any letter case).
bool isKeyFile(const QString& path);

// A key file: line k is the PLU number of key k; missing lines are "-1", lines after the 224th
// are ignored. Throws DataFileError naming the file when it cannot be read.
KeyList readKeyFile(const QString& path);

// Writes DerivedFileName in workDirectory from a PLU text file (TAB-separated; column 1 the
// hotkey number, column 3 the PLU number) and returns its keys. Empty lines are skipped, at most
// 65536 lines read, and the first line of fewer than five columns ends the reading. When no line
// names a hotkey between 1 and 224, the file is read again and a PLU whose number n is between 1
// and 224 goes on key n. Throws DataFileError, with the line and the value, for a hotkey number
// that is not a whole number, or when a file cannot be read or written.
KeyList deriveKeyFile(const QString& pluFile, const QString& workDirectory);

// The hotkey functions of the sales database: each row (iHotKey, KeyValue) of table
// HotkeyFunDetail with 0 < iHotKey <= 224 puts KeyValue on that key. A database or table that
// is not there changes nothing. Throws DataFileError naming the database when it cannot be read.
void applyHotkeyFunctions(KeyList& keys, const QString& databasePath);

// The keys of a key file, or of the hotkey editor's layout file (".HotKey") as the key file its
// layout gives, with the hotkey functions of functionsDatabase when it is given. Throws
// DataFileError naming the file when it is neither or cannot be read.
KeyList keyListOf(const QString& keyFile, const QString& functionsDatabase);

// The PLU number of an entry; 0 for no PLU.
qint64 pluNumberOf(const QByteArray& entry);

} // namespace HotkeyKeys
