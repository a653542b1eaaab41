#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The day's log: one file per day in the work directory, named by the date ("20261210.LOG"),
// to which every run appends its status text. The whole file is UTF-8 with a byte-order mark,
// lines ended by CR LF. A log of the day that an older program began in UTF-16 or in the code
// page is first rewritten in UTF-8, so a day's log never mixes encodings.
// Appends from different threads (a run on the worker, the scheduler's lines) are serialized.
namespace DayLog {

inline constexpr char WriteErrorKey[] = "sDayLogWriteError";

// The log of the date in the work directory; an existing file of that name in another letter
// case is taken.
QString fileName(const QString& workDirectory, const QDate& date);

// Appends the lines, each followed by CR LF, creating the file when it does not exist.
// On failure the file keeps what it held and error says why.
bool append(const QString& path, const QStringList& lines, QString* error = nullptr);

} // namespace DayLog
