/*
 * Runs one pass over the day's trace-code files. Each readable, non-empty file is parsed and
 * merged into the selected scales' messages through TraceCodeMerge, and the shared table is saved
 * whenever that file changed it. Read, merge and save problems all collect in one Outcome. A file
 * is deleted only when its merge reported no problem, at least one scale handled it, and any save
 * succeeded.
 */
#include "TraceCodeDayMerge.h"

#include "TraceCodeFiles.h"
#include "TraceCodeMerge.h"

#include "config/DataFileError.h"
#include "config/FileRead.h"
#include "images/DataText.h"

#include <QDir>
#include <QFile>

namespace TraceCodeDayMerge {

Outcome run(const ScaleListSnapshot& list, const QString& workDirectory, const QString& traceCodeDirectory, TraceCodeTable& table,
            const QString& tablePath, const QDateTime& now)
{
    Outcome outcome;
    for (const QString& path : TraceCodeFiles::ofDay(traceCodeDirectory, now.date())) {
        FileRead::Problem problem;
        const std::optional<QByteArray> text = FileRead::readText(path, FileRead::DataLimit, &problem);
        if (!text) {
            outcome.problems.append(problem.message(path));
            continue;
        }
        // An empty file may still be being written: it waits. A file of unusable lines is taken
        // (and deleted) like any other, so it is not read again every tick.
        if (DataText::trimmedView(*text).isEmpty())
            continue;
        const QList<TraceCodeFiles::Line> codes = TraceCodeFiles::parse(*text);
        // A copy taken before the merge, so the table is saved only when this file changed a
        // record. Each save then also holds what the files before it did.
        const TraceCodeTable before = table;
        const TraceCodeMerge::Result merged = TraceCodeMerge::merge(list, workDirectory, codes, table, now);
        outcome.merged.append(path);
        outcome.changedScales += merged.changed;
        outcome.problems += merged.problems;
        // Kept when the merge reported a problem, or when no scale's PLU file was handled (handled
        // 0, e.g. no selected row with an existing PLU file). Such a file is read again on the
        // next tick.
        bool kept = merged.failed() || merged.handled == 0;
        if (!(table == before)) {
            try {
                table.save(tablePath);
            } catch (const DataFileError& error) {
                outcome.problems.append(error.message());
                kept = true;
            }
        }
        if (kept)
            continue;
        QFile file(path);
        if (file.remove())
            outcome.deleted.append(path);
        else
            outcome.problems.append(QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString());
    }
    return outcome;
}

} // namespace TraceCodeDayMerge
