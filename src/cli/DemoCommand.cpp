/*
 * Runs the demo without a display: it starts the demo home's simulated scales, runs a network test
 * and a download over the demo list, runs a download over the serial list when the simulators
 * provide a serial line, then stops the simulators. Each run goes through runOnList, which opens
 * the list, drives the workflow with ConsoleRun::runToEnd answering every question Yes, and prints
 * each addressed row's mark and a tally. Failures reported by the simulators' failed signal are
 * gathered for the whole command, so any of them makes the exit code Failed even when every run
 * succeeded.
 */
#include "DemoCommand.h"

#include "ConsoleInteraction.h"
#include "ConsoleRun.h"
#include "StatusPrinter.h"

#include "app/DemoHome.h"
#include "app/DemoSimulators.h"
#include "app/ScaleTally.h"
#include "config/CodePage.h"
#include "config/SystemSettings.h"
#include "config/WorkDirectory.h"
#include "images/ImageSettings.h"
#include "status/ProgressModel.h"
#include "status/TextStatusSink.h"
#include "transfer/DownloadChoice.h"
#include "transfer/DownloadWorkflow.h"
#include "workflow/NetworkTestWorkflow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

// The simulators are up within a second or two; a loaded machine gets more.
constexpr int ReadyTimeout = 30000;

// The desktop program as this installation has it: beside tessra-cli, or in the build tree.
QString desktopProgram()
{
    // Tries tessra beside this executable, then ../gui/tessra; the first one that is executable is
    // returned with its path cleaned, and if neither is, the bare name is returned.
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& candidate : { here.filePath(QStringLiteral("tessra")), here.filePath(QStringLiteral("../gui/tessra")) }) {
        if (QFileInfo(candidate).isExecutable())
            return QDir::cleanPath(candidate);
    }
    return QStringLiteral("tessra");
}

// One run over a demo list: its status text, then how each scale ended and one summary line.
bool runOnList(const QString& title, const QString& listFile, const std::function<std::shared_ptr<Workflow>(const ScaleListSnapshot&)>& make,
               QTextStream& out, QTextStream& err)
{
    // Flushed before the run starts, so the heading comes out ahead of the status text the printer
    // writes.
    out << "\n== " << title << " ==\n";
    out.flush();
    const std::optional<ScaleListSnapshot> list = ConsoleRun::openScaleList(QStringLiteral("demo"), listFile, "taken", err);
    if (!list)
        return false;
    TextStatusSink status;
    ProgressModel progress;
    // Every question is answered Yes, so the demo never waits on the terminal.
    ConsoleInteraction interaction(err, ConsoleInteraction::Answer::Yes);
    StatusPrinter printer(status, out);
    const ConsoleRun::Outcome outcome = ConsoleRun::runToEnd(make(*list), status, progress, interaction);
    // The printer learns of failure from outcome.ok alone; ok below also requires that no signal
    // arrived.
    printer.finish(!outcome.ok);
    const bool ok = outcome.ok && outcome.signal == 0;
    out << '\n';
    // Unlike runScales, every row with an address is listed, whether or not the workflow took it;
    // a row with no state prints '-'.
    for (int row = 1; row <= ScaleListLayout::RowCount; ++row) {
        const ScaleRow& scale = list->row(row);
        if (!scale.hasAddress())
            continue;
        const QChar mark = status.rowState(row);
        out << "  " << CodePage::toText(scale.labelScale()) << " (" << CodePage::toText(scale.address())
            << "): " << (mark.isNull() ? QChar(u'-') : mark) << '\n';
    }
    // The tally reads the same row states and counts rows with an address. The list succeeds only
    // when the workflow succeeded, no signal came and the tally has no failed scale.
    const ScaleTally summary = ScaleTally::of([&status](int row) { return status.rowState(row); },
                                              [&list](int row) { return list->row(row).hasAddress(); });
    out << "  " << summary.text() << '\n';
    out.flush();
    return ok && summary.failed == 0;
}

} // namespace

QString DemoCommand::defaultHome() const
{
    return DemoHome::defaultFolder(QCoreApplication::applicationDirPath());
}

bool DemoCommand::prepareHome(const QString& programFolder, QTextStream& err)
{
    QString error;
    if (DemoHome::prepare(programFolder, &error))
        return true;
    err << "tessra-cli demo: " << error << '\n';
    return false;
}

int DemoCommand::execute(const CommandLine&, Console& console)
{
    QTextStream& out = console.out;
    QTextStream& err = console.err;
    // The home shown and passed to the simulators is the settings' ProgramFolder, while the list
    // files are taken from the work directory.
    const QString home = systemSettings().ProgramFolder;
    const QDir work(WorkDirectory::current());
    out << "Demo home: " << QDir::toNativeSeparators(home) << '\n';

    DemoSimulators simulators(home);
    QStringList problems;
    // Each message is printed at once and also kept; the list is checked only at the end, so a
    // simulator failing during a run still makes the demo exit Failed.
    QObject::connect(&simulators, &DemoSimulators::failed, &simulators, [&](const QString& message) {
        problems.append(message);
        err << "tessra-cli demo: " << message << '\n';
        err.flush();
    });
    // If start fails, the wait is skipped; either failure returns Failed before any list is
    // opened.
    if (!simulators.start() || !simulators.waitUntilReady(ReadyTimeout)) {
        err << "tessra-cli demo: the simulated scales did not start\n";
        return ExitCode::Failed;
    }
    QStringList addresses;
    for (const DemoHome::Scale& scale : DemoHome::scales())
        addresses.append(QString::fromLatin1(scale.Address));
    QStringList serialNumbers;
    for (const DemoHome::Scale& scale : DemoHome::serialScales())
        serialNumbers.append(QString::fromLatin1(scale.Address));
    out << "Simulated scales: " << addresses.join(QStringLiteral(", ")) << " on UDP port 5001";
    // The serial scales are named only when the simulators have a serial line.
    if (simulators.serialLine())
        out << "; " << serialNumbers.join(QStringLiteral(", ")) << " on the serial line COM" << DemoHome::SerialPort << " ("
            << QDir::toNativeSeparators(DemoHome::pcLine(home)) << ")";
    out << '\n';

    const QString list = work.filePath(QString::fromLatin1(DemoHome::ListFile));
    const QString serialList = work.filePath(QString::fromLatin1(DemoHome::SerialListFile));
    const ImageSettings images = ImageSettings::fromProcess();
    bool ok = runOnList(QStringLiteral("Network test of ") + QDir::toNativeSeparators(list), list,
                        [&work](const ScaleListSnapshot& rows) { return std::make_shared<NetworkTestWorkflow>(rows, work.path()); },
                        out, err);
    // runOnList is the left operand of && ok, so it is called even when an earlier run failed;
    // every run happens and the results are combined.
    ok = runOnList(QStringLiteral("Download data (PLU, Label-D0) to ") + QDir::toNativeSeparators(list), list,
                   [&images](const ScaleListSnapshot& rows) { return std::make_shared<DownloadWorkflow>(rows, DemoHome::downloadChoice(), images); },
                   out, err)
        && ok;
    if (simulators.serialLine()) {
        ok = runOnList(QStringLiteral("Download data over the serial line to ") + QDir::toNativeSeparators(serialList), serialList,
                       [&images](const ScaleListSnapshot& rows) {
                           return std::make_shared<DownloadWorkflow>(rows, DemoHome::downloadChoice(), images);
                       },
                       out, err)
            && ok;
    } else {
        // Without a serial line the third run cannot happen, and the demo counts that as a
        // failure.
        ok = false;
    }
    // Stopped before the closing text, which tells the user the scales are already stopped.
    simulators.stop();

    out << "\nThe simulated scales are stopped. The desktop program starts them again on this home:\n  "
        << QDir::toNativeSeparators(desktopProgram()) << " --home " << QDir::toNativeSeparators(home) << " --demo\n"
        << "There File > Open " << QDir::toNativeSeparators(serialList) << " and Network > Broadcast data send to the serial line.\n";
    out.flush();
    // && binds tighter than ?:, so the code is Done only when all runs succeeded and no simulator
    // failure was reported.
    return ok && problems.isEmpty() ? ExitCode::Done : ExitCode::Failed;
}
