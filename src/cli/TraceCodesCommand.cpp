/*
 * Runs one trace-code tick from the console and reports what it did. Before anything starts it
 * checks the trace-code folder setting, that the folder exists, the scale list, and that the list
 * has at least one row the run would take; each refusal exits with the usage code. A TraceCodeRun
 * is then driven to its end by ConsoleRun::runToEnd, with a TextStatusSink that collects each
 * row's mark and a StatusPrinter that shows the lines as they come. Afterwards the run's outcome
 * gives the merged files and the rows it sent to, and each of those rows' marks is read back from
 * the same status sink.
 */
#include "TraceCodesCommand.h"

#include "ConsoleInteraction.h"
#include "ConsoleRun.h"
#include "StatusPrinter.h"

#include "config/CodePage.h"
#include "config/SystemSettings.h"
#include "images/ImageSettings.h"
#include "status/ProgressModel.h"
#include "status/TextStatusSink.h"
#include "tracecode/TraceCodeRun.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

// A row counts only when it is selected, has an address, and has something to send from: either
// the list keeps a file per scale, or the row's PLU-file cell is not blank after trimming. An
// empty list gives false.
bool takesAnyRow(const ScaleListSnapshot& list)
{
    for (const ScaleRow& row : list.Rows) {
        if (row.selected() && row.hasAddress() && (list.PerScaleFiles || !row.cell(ScaleListLayout::ColPluFile).trimmed().isEmpty()))
            return true;
    }
    return false;
}

} // namespace

QList<CommandOption> TraceCodesCommand::runOptions() const
{
    return { { QStringLiteral("list"), CommandOption::Kind::InputFile, QStringLiteral("FILE.L32"), QStringLiteral("the scale list"), true } };
}

int TraceCodesCommand::executeRun(const CommandLine& line, const RunChoices& choices, Console& console)
{
    const QString prefix = QStringLiteral("tessra-cli ") + name() + QStringLiteral(": ");
    const QString programFolder = systemSettings().ProgramFolder;
    // An empty result means no folder is configured at all. That case is told apart from a
    // configured folder that is missing, so the message can name the ParamCfg.dat key to set.
    const QString directory = TraceCodeRun::directoryOf(programFolder);
    if (directory.isEmpty()) {
        console.err << prefix << "no trace-code folder is set (" << QDir::toNativeSeparators(QDir(programFolder).filePath(QStringLiteral("ParamCfg.dat")))
                    << " [set] TraceCodeDir)\n";
        return ExitCode::Usage;
    }
    if (!QFileInfo(directory).isDir()) {
        console.err << prefix << "the trace-code folder " << QDir::toNativeSeparators(directory) << " does not exist\n";
        return ExitCode::Usage;
    }
    const QString file = line.value(QStringLiteral("list"));
    const std::optional<ScaleListSnapshot> list = ConsoleRun::openScaleList(name(), file, "taken", console.err);
    if (!list)
        return ExitCode::Usage;
    if (!takesAnyRow(*list)) {
        console.err << prefix << file << " has no selected scale with an address and a PLU file\n";
        return ExitCode::Usage;
    }

    auto run = std::make_shared<TraceCodeRun>(*list, ImageSettings::fromProcess(), TraceCodeRun::Report::Everything);
    TextStatusSink status;
    ProgressModel progress;
    ConsoleInteraction interaction(console.err, choices.answer, console.quiet);
    StatusPrinter printer(status, console.report, console.quiet);
    // A signal outranks the run's own result. A run stopped by a signal gets the signal's exit
    // code even when ok is true; otherwise a false ok gives Failed.
    const ConsoleRun::Outcome ended = ConsoleRun::runToEnd(run, status, progress, interaction, choices.sessions);
    int code = ExitCode::Done;
    if (ended.signal != 0)
        code = ConsoleRun::exitCodeOfSignal(ended.signal);
    else if (!ended.ok)
        code = ExitCode::Failed;
    // finish must come after the code is settled, because it is told whether the run ended in
    // failure.
    printer.finish(code != ExitCode::Done);

    const TraceCodeRun::Outcome& outcome = run->outcome();
    for (const QString& merged : outcome.merge.merged)
        console.out << "merged " << QDir::toNativeSeparators(merged) << (outcome.merge.deleted.contains(merged) ? " (deleted)" : " (kept)") << '\n';
    // done counts the rows marked 'O'. With quiet on, those rows are counted but not printed, so
    // only rows that did not succeed show up.
    int done = 0;
    for (const int row : outcome.rowsToSend) {
        const QChar mark = status.rowState(row);
        done += mark == QLatin1Char('O') ? 1 : 0;
        if (console.quiet && mark == QLatin1Char('O'))
            continue;
        // A null mark means the status sink never got a mark for the row, so it is shown as '-'.
        console.err << "row " << row << " (" << CodePage::toText(list->row(row).address()) << "): " << (mark.isNull() ? QChar(u'-') : mark)
                    << '\n';
    }
    // With nothing to send, the summary reads, for example, "trace-codes: 2 files merged, no new
    // messages to send". Otherwise it reads "trace-codes: 2 files merged, 3 of 4 scales sent their
    // new messages", where 3 is done and 4 is the number of rows sent to.
    console.summary = outcome.rowsToSend.isEmpty()
        ? QStringLiteral("%1: %2 files merged, no new messages to send").arg(name()).arg(outcome.merge.merged.size())
        : QStringLiteral("%1: %2 files merged, %3 of %4 scales sent their new messages")
              .arg(name())
              .arg(outcome.merge.merged.size())
              .arg(done)
              .arg(outcome.rowsToSend.size());
    console.out << console.summary << '\n';
    return code;
}
