/*
 * Opens a scale list into a snapshot, runs one workflow to its end while the calling thread waits
 * in a local event loop, and turns how it ended into an exit code, per-row marks and a summary
 * line. runScales connects a TextStatusSink, a ProgressModel and a ConsoleInteraction to runToEnd.
 * Only after the loop returns does it read the workflow's summary and the sink's row states, so
 * those reads see the finished run. Ctrl+C reaches both the runner and the interaction through the
 * StopSignal, which lives only for the length of runToEnd.
 */
#include "ConsoleRun.h"

#include "StatusPrinter.h"

#include "app/LangFormat.h"
#include "app/StopSignal.h"
#include "config/CodePage.h"
#include "config/SystemSettings.h"
#include "scalelist/ScaleListDocument.h"
#include "scalelist/ScaleListModel.h"
#include "scalelist/TMachineList.h"
#include "status/ProgressModel.h"
#include "status/TextStatusSink.h"
#include "workflow/ScaleWorkflow.h"
#include "workflow/WorkflowRunner.h"

#include <QEventLoop>
#include <QFileInfo>

namespace ConsoleRun {

namespace {

// Counts the run's results: Done goes to O, Error goes to E, and any other state goes to S. For
// example, results Done, Error, Done with taken() of 3 give "download: 2 of 3 scales done (O 2, E
// 1, S 0)".
QString summaryOf(const QString& command, const RunSummary& summary)
{
    // With no scale taken, every count would be zero, so a shorter line is returned instead.
    if (summary.taken() == 0)
        return command + QStringLiteral(": no scale taken");
    int counts[3] = {};
    for (const auto& result : summary.Results) {
        if (result.second == StatusSink::RowState::Done)
            ++counts[0];
        else if (result.second == StatusSink::RowState::Error)
            ++counts[1];
        else
            ++counts[2];
    }
    // counts[0] fills two places: the number of scales done and the O figure.
    QString text = QStringLiteral("%1: %2 of %3 scales done (O %4, E %5, S %6)")
                       .arg(command)
                       .arg(counts[0])
                       .arg(summary.taken())
                       .arg(counts[0])
                       .arg(counts[1])
                       .arg(counts[2]);
    if (summary.Stopped)
        text += QStringLiteral(", stopped by the user");
    return text;
}

} // namespace

std::optional<ScaleListSnapshot> openScaleList(const QString& command, const QString& file, const char* leftOutVerb,
                                               QTextStream& err)
{
    const SystemSettings& settings = systemSettings();
    ScaleListModel model;
    TMachineList machines;
    machines.setProgramDirectory(settings.ProgramFolder);
    machines.setPerScaleFilesFrom(settings.SettingsFile.get());
    ScaleListDocument document(model, machines, settings.SettingsFile);
    // The path is made absolute before Open; on failure the document's last error is printed and
    // the caller gets nothing.
    if (!document.Open(QFileInfo(file).absoluteFilePath())) {
        err << "tessra-cli " << command << ": " << document.lastError().text() << '\n';
        return std::nullopt;
    }
    // A list with lines left out past the 98th is still returned; only a note goes to err.
    if (machines.moreLinesLeftOut())
        err << "tessra-cli " << command << ": only the first 98 scales of " << file << " are " << leftOutVerb << '\n';
    return document.snapshot();
}

// Blocks until the runner emits finished, and outcome.ok is set only in that handler, so a runner
// that fails to start returns ok false and signal 0.
Outcome runToEnd(std::shared_ptr<Workflow> workflow, StatusSink& status, ProgressSink& progress, Interaction& interaction,
                 std::optional<int> sessions)
{
    Outcome outcome;
    WorkflowRunner runner(status, progress, interaction);
    // The handler stops the runner and also ends a question waiting on the terminal, so a run
    // blocked on an answer is ended too.
    StopSignal stopOnSignal([&runner, &interaction] {
        runner.requestStop();
        interaction.CancelPending();
    });
    QObject::connect(&runner, &WorkflowRunner::waitingForOtherRun, &runner, [&interaction](const QString& holder) {
        interaction.ShowMessage(Interaction::Kind::Information, QStringLiteral("TESSRA"), LangFormat("sWaitingForOtherRun", { holder }));
    });
    QEventLoop loop;
    // Captures outcome and loop by reference; both outlive the loop, and this quit is the only way
    // the loop ends.
    QObject::connect(&runner, &WorkflowRunner::finished, &loop, [&](const QString&, bool done) {
        outcome.ok = done;
        loop.quit();
    });
    if (!runner.start(std::move(workflow), sessions))
        return outcome;
    loop.exec();
    // Read after the loop while the StopSignal still exists; a nonzero value means a signal
    // arrived during the run.
    outcome.signal = stopOnSignal.received();
    return outcome;
}

int runScales(const std::shared_ptr<ScaleListRun>& workflow, const RunChoices& choices, const QString& command, Console& console)
{
    TextStatusSink status;
    ProgressModel progress;
    ConsoleInteraction interaction(console.err, choices.answer, console.quiet);
    StatusPrinter printer(status, console.report, console.quiet);
    const Outcome outcome = runToEnd(workflow, status, progress, interaction, choices.sessions);
    const RunSummary& summary = workflow->summary();
    // A signal outranks every other case. Next, a run that opened the link but took no row and was
    // not stopped gives Usage. Then a run that did not succeed gives Failed.
    int code = ExitCode::Done;
    if (outcome.signal != 0)
        code = exitCodeOfSignal(outcome.signal);
    else if (summary.LinkOpened && summary.taken() == 0 && !summary.Stopped)
        code = ExitCode::Usage;
    else if (!outcome.ok)
        code = ExitCode::Failed;
    // The printer is told whether the code is anything but Done, so under --quiet it knows whether
    // to show the run's other lines.
    printer.finish(code != ExitCode::Done);

    const ScaleListSnapshot& list = workflow->list();
    // Rows are numbered from 1 to RowCount; only rows the workflow takes get a line, and a row
    // with no state prints '-'.
    for (int row = 1; row <= ScaleListLayout::RowCount; ++row) {
        if (!workflow->takesRow(list.row(row)))
            continue;
        const QChar mark = status.rowState(row);
        if (console.quiet && mark == QLatin1Char('O'))
            continue;
        console.err << "row " << row << " (" << CodePage::toText(list.row(row).address()) << "): " << (mark.isNull() ? QChar(u'-') : mark)
                    << '\n';
    }
    // The summary is handed back in console.summary for the caller to print; it is not written
    // here.
    console.summary = summaryOf(command, summary);
    return code;
}

} // namespace ConsoleRun
