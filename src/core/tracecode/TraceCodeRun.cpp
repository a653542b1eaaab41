/*
 * Drives one trace-code tick. It reads the folder named in ParamCfg.dat, loads the shared table
 * and merges the day's files through TraceCodeDayMerge. It then runs TraceCodeDownloadWorkflow on
 * only the rows whose records still await messages, and saves the table when the download changed
 * it. Status goes to the context's sink or, on request, through a FailuresOnlyStatusSink built on
 * it. FOutcome is reset at each call and collects what each step did.
 */
#include "TraceCodeRun.h"

#include "TraceCodeDownloadWorkflow.h"
#include "TraceCodeMerge.h"
#include "TraceCodeTable.h"

#include "config/CodePage.h"
#include "config/DataFileError.h"
#include "config/TLocalConfig.h"
#include "status/FailuresOnlyStatusSink.h"
#include "workflow/WorkflowContext.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The rows whose scales have new messages to receive: selected, with an address, a PLU file with
// its ".MSG" file beside it, and a record that says the messages changed since the scale last
// took them.
QList<int> rowsToSend(const ScaleListSnapshot& list, const QString& workDirectory, const TraceCodeTable& table)
{
    QList<int> rows;
    for (int row = 1; row <= ScaleListLayout::RowCount; ++row) {
        const ScaleRow& texts = list.row(row);
        if (!texts.selected() || !texts.hasAddress())
            continue;
        const QString plu = TraceCodeMerge::pluFileOf(list, row, workDirectory);
        if (plu.isEmpty() || !QFileInfo(TraceCodeMerge::messageFileOf(plu)).isFile())
            continue;
        const TraceCodeRecord* record = table.find(texts.address());
        // A row with no record, or one already downloaded, is left out. Merge sets IsNewMsg and
        // clears IsDownloadSucc for scales whose messages changed.
        if (record && record->IsNewMsg && !record->IsDownloadSucc)
            rows.append(row);
    }
    return rows;
}

// The list with only these rows selected.
ScaleListSnapshot onlyRows(ScaleListSnapshot list, const QList<int>& rows)
{
    for (int row = 1; row <= ScaleListLayout::RowCount; ++row) {
        // Clearing the selection mark of every other row makes the workflow's Selected option
        // visit only these rows. The list arrives as a copy, so FList keeps its marks.
        if (!rows.contains(row))
            list.Rows[static_cast<size_t>(row - 1)].setCell(ScaleListLayout::ColSelectionMark, QByteArray());
    }
    return list;
}

} // namespace

TraceCodeRun::TraceCodeRun(ScaleListSnapshot list, ImageSettings settings, Report report)
    : FList(std::move(list))
    , FSettings(std::move(settings))
    , FReport(report)
{
}

QString TraceCodeRun::directoryOf(const QString& programFolder)
{
    const QByteArray name = TLocalConfig(QDir(programFolder).filePath(QStringLiteral("ParamCfg.dat"))).TraceCodeDir().trimmed();
    if (name.isEmpty())
        return {};
    const QString path = CodePage::toText(name);
    // A relative TraceCodeDir is taken from the program folder, not from the work directory.
    return QDir::isAbsolutePath(path) ? path : QDir(programFolder).filePath(path);
}

bool TraceCodeRun::run(WorkflowContext& context)
{
    FOutcome = {};
    const QString directory = directoryOf(context.programDirectory);
    // With no folder configured there is nothing to do; this is not a failure, and directorySet
    // stays false.
    if (directory.isEmpty())
        return true;
    FOutcome.directorySet = true;

    FailuresOnlyStatusSink failuresOnly(context.status);
    // Chosen once, so every step below writes through the same sink.
    StatusSink& status = FReport == Report::FailuresOnly ? static_cast<StatusSink&>(failuresOnly) : context.status;

    const QString tablePath = TraceCodeTable::pathIn(context.programDirectory);
    TraceCodeTable table;
    try {
        // A table that cannot be loaded ends the tick before any file is merged, so no file is
        // deleted.
        table = TraceCodeTable::load(tablePath);
    } catch (const DataFileError& error) {
        FOutcome.tableFailed = true;
        status.BeginRun();
        status.AddLine(error.message());
        return false;
    }

    FOutcome.merge = TraceCodeDayMerge::run(FList, context.workDirectory, directory, table, tablePath, context.now());
    // The files that could not be used close the text: a download that follows begins it anew.
    const auto reportMerge = [&] {
        for (const QString& problem : FOutcome.merge.problems)
            status.AddLine(problem);
    };

    FOutcome.rowsToSend = rowsToSend(FList, context.workDirectory, table);
    // With no row to send, or a stop requested, the merge problems are still shown on a fresh
    // text, and the result depends only on the merge.
    if (FOutcome.rowsToSend.isEmpty() || context.stopRequested()) {
        status.BeginRun();
        reportMerge();
        return !FOutcome.merge.failed();
    }

    TraceCodeDownloadWorkflow download(onlyRows(FList, FOutcome.rowsToSend), FSettings, table);
    // A context of its own so that the workflow writes to the chosen sink; newLink is copied after
    // construction.
    WorkflowContext scales(context.link, status, context.progress, context.interaction, context.stop, context.capabilities, context.settings,
                           context.clock);
    scales.newLink = context.newLink;
    const bool sent = download.run(scales);
    FOutcome.download = download.summary();
    // Reported after the download, because its run begins the text anew; this way the problems
    // stay at its end.
    reportMerge();
    // Only the download's record changes are saved here; the merge already saved its own after
    // each file.
    if (download.tableChanged()) {
        try {
            table.save(tablePath);
        } catch (const DataFileError& error) {
            FOutcome.tableFailed = true;
            status.AddLine(error.message());
        }
    }
    // True only when the download, the merge and any table save all went through.
    return sent && !FOutcome.merge.failed() && !FOutcome.tableFailed;
}
