#pragma once

#include "TraceCodeTable.h"

#include "scalelist/ScaleRow.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The first half of a trace-code tick: every file of today in the trace-code folder, in name
// order, is merged into the messages of the selected scales. A file is deleted once at least one
// scale took it and nothing went wrong with it; a file that could not be read, or whose codes
// could not all be written, stays for the next tick (a merge of the same codes again changes
// nothing). The table is saved after every file that changed it.
namespace TraceCodeDayMerge {

struct Outcome {
    QStringList merged; // the files merged, in order
    QStringList deleted; // the files merged and deleted
    int changedScales = 0; // scales whose messages took codes, summed over the files
    QStringList problems; // one line each, naming the file

    bool failed() const { return !problems.isEmpty(); }
};

Outcome run(const ScaleListSnapshot& list, const QString& workDirectory, const QString& traceCodeDirectory, TraceCodeTable& table,
            const QString& tablePath, const QDateTime& now);

} // namespace TraceCodeDayMerge
