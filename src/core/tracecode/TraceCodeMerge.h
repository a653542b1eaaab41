#pragma once

#include "TraceCodeFiles.h"
#include "TraceCodeTable.h"

#include "scalelist/ScaleRow.h"

#include <QByteArrayList>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Puts the trace codes of a day's file into the messages of the PLUs they belong to.
//
// A trace code goes to the message that the PLU with the line's LFCode names (its message
// number, field 14 of the PLU line): in the long form of the ".MSG" file (sixteen lines a
// message, the last line of the file a lone 0x1C) it takes the first blank line of that message
// as "<@" followed by the code. A message with no blank line left takes no more codes, a code the
// message holds already is not put in twice, and a line whose LFCode names no PLU, or a PLU
// without a message, is passed over. On the first merge of a day the "<@" lines that the
// message kept from an earlier day are emptied first, once per message.
namespace TraceCodeMerge {

constexpr int LinesPerMessage = 16;
constexpr char CodeMark[] = "<@";

// The row's own PLU file (a name relative to the work directory); with per-scale files the
// scale's own file in the program directory. Empty when the row names none.
QString pluFileOf(const ScaleListSnapshot& list, int row, const QString& workDirectory);
// The ".MSG" file beside a PLU file (an existing one matched without regard to case).
QString messageFileOf(const QString& pluFile);

// The lines of a ".MSG" file in the long form, without the closing 0x1C line: a file in the
// standard form gets eight empty lines after every eighth line.
QByteArrayList toLongForm(QByteArrayList lines);

// Puts codes into messageLines (long form, no closing line) for the PLUs of pluLines (the lines
// of a ".TXP" file). clearEarlierDay empties the "<@" lines of each message a code goes to before
// the first code goes in. True when a line changed.
bool mergeInto(QByteArrayList& messageLines, const QByteArrayList& pluLines, const QList<TraceCodeFiles::Line>& codes, bool clearEarlierDay);

struct Result {
    int handled = 0; // scales whose PLU file was read and whose messages are up to date
    int changed = 0; // scales whose messages took trace codes
    QStringList problems; // what went wrong, one line each naming the file

    bool failed() const { return !problems.isEmpty(); }
};

// Merges the codes into the ".MSG" file of every selected row with an address and an existing
// PLU file; rows that share a PLU file are merged once. Each scale gets a record in table; the
// records of scales whose messages changed get IsNewMsg set, IsDownloadSucc cleared,
// RefreshDate now and no DownloadDate. A ".MSG" file is replaced whole, atomically. The table is
// not saved here.
Result merge(const ScaleListSnapshot& list, const QString& workDirectory, const QList<TraceCodeFiles::Line>& codes, TraceCodeTable& table,
             const QDateTime& now);

} // namespace TraceCodeMerge
