#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Every file the program takes in is read through here. A file must be a regular file (not a
// folder, a pipe or a device) no larger than the most its kind can sanely be: a FIFO or
// /dev/zero named as SYSTEM.CFG, a PLU file or a scale list then gives a clear error at once,
// never a hang, a crash or gigabytes of memory. The check is made on the opened file, so a file
// swapped for a pipe between a look and the read cannot block the program either.
namespace FileRead {

// The largest file of each kind.
inline constexpr qint64 SettingsLimit = qint64(16) << 20; // SYSTEM.CFG, language files, other INI files
inline constexpr qint64 ListLimit = qint64(8) << 20; // scale list files
inline constexpr qint64 DataLimit = qint64(256) << 20; // PLU, message, label, update and hotkey files
inline constexpr qint64 ImageLimit = qint64(64) << 20; // scale images, fonts and their character lists
inline constexpr qint64 LogLimit = qint64(256) << 20; // the day's log, read only to convert an old one

inline constexpr char MissingKey[] = "sFileNotExist";
inline constexpr char OpenErrorKey[] = "sFileOpenError";
inline constexpr char NotRegularKey[] = "sNotRegularFile";
inline constexpr char TooLargeKey[] = "sFileTooLarge";
inline constexpr char NulByteKey[] = "sTextHasNul";
inline constexpr char Utf16WithoutMarkKey[] = "sTextUtf16NoMark";

// Why a file was not read: the language key of the message, the line of a text file where the
// text goes wrong (0 for the whole file) and a detail (the system's reason, the limit).
struct Problem {
    QByteArray key;
    qint64 line = 0;
    QString detail;

    bool missing() const { return key == MissingKey; }
    // "FILE:LINE: message: detail", the message in the process language.
    QString message(const QString& path) const;
};

// The whole file, or nothing with problem saying why.
std::optional<QByteArray> read(const QString& path, qint64 limit, Problem* problem = nullptr);

// A text file as bytes of the legacy code page: a UTF-8 or UTF-16 (either byte order) byte-order
// mark is decoded; a NUL byte, which no text in the code page holds, refuses the file with its
// line, and said as such when the file looks like UTF-16 without a byte-order mark.
std::optional<QByteArray> readText(const QString& path, qint64 limit, Problem* problem = nullptr);

// The text check of readText on bytes already read: the decoded text, or nothing with problem.
std::optional<QByteArray> decodeText(QByteArrayView bytes, Problem* problem = nullptr);

} // namespace FileRead
