/*
 * Implements the broadcast command. It checks the options and the scale list, builds a
 * BroadcastChoice of what to send, and hands it to a BroadcastWorkflow that ConsoleRun drives to
 * its end. The image switches live in one table, kFlags, which supplies both their options and the
 * BroadcastChoice members they set. Every check that fails before the run returns ExitCode::Usage.
 * After the run, the exit status comes from the workflow's outcome or from the signal that stopped
 * it.
 */
#include "BroadcastCommand.h"

#include "ConsoleInteraction.h"
#include "ConsoleRun.h"

#include "config/WorkDirectory.h"
#include "images/ImageSettings.h"
#include "status/ProgressModel.h"
#include "status/TextStatusSink.h"
#include "transfer/BroadcastChoice.h"
#include "transfer/BroadcastWorkflow.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <utility>

namespace {

// Ties a switch name to the bool member of BroadcastChoice it sets, so one table entry gives both
// the option in runOptions and its effect in executeRun.
struct ImageFlag {
    const char* name;
    bool BroadcastChoice::*field;
    const char* help;
};

const ImageFlag kFlags[] = {
    { "function", &BroadcastChoice::functionSet, "function settings" },
    { "single-font", &BroadcastChoice::singleFont, "single-byte scale fonts" },
    { "double-font", &BroadcastChoice::doubleFont, "the LFZK library" },
    { "clear-account", &BroadcastChoice::clearAccount, "clear the scales' sales records" },
    { "units", &BroadcastChoice::units, "user weight units" },
};

// Runs the broadcast, printing the progress texts on out as they are shown (with --quiet only
// the errors).
ConsoleRun::Outcome runBroadcast(std::shared_ptr<BroadcastWorkflow> workflow, const RunChoices& choices, Console& console)
{
    TextStatusSink status;
    ProgressModel progress;
    // Questions are written to err and answered with choices.answer.
    ConsoleInteraction interaction(console.err, choices.answer, console.quiet);
    // The connection's context is the local progress model, so the connection goes when this
    // function returns and the lambda never outlives the captured console.
    QObject::connect(&progress, &ProgressModel::statusChanged, &progress, [&console](bool isError, const QString& text) {
        // With --quiet, error texts are still printed and everything else is dropped.
        if (console.quiet && !isError)
            return;
        console.report << (isError ? "error: " : "") << text << '\n';
        console.report.flush();
    });
    // The workflow is moved in here, but executeRun keeps its own shared pointer so it can read
    // passes() afterwards.
    return ConsoleRun::runToEnd(std::move(workflow), status, progress, interaction, choices.sessions);
}

// True when any entry has a non-zero ScaleNo; an empty list gives false.
bool anyListed(const BroadcastWorkflow::BroadcastList& list)
{
    for (const TPBusComm::TBroadcastEntry& entry : list) {
        if (entry.ScaleNo != 0)
            return true;
    }
    return false;
}

} // namespace

QList<CommandOption> BroadcastCommand::runOptions() const
{
    using Kind = CommandOption::Kind;
    QList<CommandOption> options {
        { QStringLiteral("list"), Kind::InputFile, QStringLiteral("FILE.L32"), QStringLiteral("the scale list"), true },
        { QStringLiteral("scale-type"), Kind::Value, QStringLiteral("1024|5120"), QStringLiteral("the scales' PLU class"), true },
        { QStringLiteral("plu-file"), Kind::InputFile, QStringLiteral("FILE"),
          QStringLiteral("the PLU file (default: the first selected row's)") },
        { QStringLiteral("label-d0-file"), Kind::InputFile, QStringLiteral("FILE.SCR"), QStringLiteral("label format D0") },
        { QStringLiteral("label-d1-file"), Kind::InputFile, QStringLiteral("FILE.SCR"), QStringLiteral("label format D1") },
    };
    for (const ImageFlag& flag : kFlags)
        options.append({ QLatin1String(flag.name), Kind::Switch, {}, QLatin1String(flag.help) });
    options.append({ QStringLiteral("max-passes"), Kind::Value, QStringLiteral("N"),
                     QStringLiteral("end after N passes without asking again (0: no limit)") });
    return options;
}

int BroadcastCommand::executeRun(const CommandLine& line, const RunChoices& choices, Console& console)
{
    QTextStream& err = console.err;
    const QString listFile = line.value(QStringLiteral("list"));
    const QString scaleType = line.value(QStringLiteral("scale-type"));
    if (scaleType != QLatin1String("1024") && scaleType != QLatin1String("5120")) {
        err << "tessra-cli broadcast: --scale-type must be 1024 or 5120\n";
        return ExitCode::Usage;
    }
    const QString maxPasses = line.value(QStringLiteral("max-passes"));
    bool passesOk = true;
    // An absent or empty --max-passes means 0, no limit; "abc" fails toInt and "-1" is negative,
    // both a usage error, while "3" gives 3.
    const int passes = maxPasses.isEmpty() ? 0 : maxPasses.toInt(&passesOk);
    if (!passesOk || passes < 0) {
        err << "tessra-cli broadcast: --max-passes: \"" << maxPasses << "\" is not a number of passes\n";
        return ExitCode::Usage;
    }
    const QString files[3] = { line.value(QStringLiteral("plu-file")), line.value(QStringLiteral("label-d0-file")),
                               line.value(QStringLiteral("label-d1-file")) };
    // Each file given must already be a regular file, so a directory or a missing name stops here;
    // an empty value means the option was not given.
    for (const QString& file : files) {
        if (!file.isEmpty() && !QFileInfo(file).isFile()) {
            err << "tessra-cli broadcast: " << QDir::toNativeSeparators(file) << ": no such file\n";
            return ExitCode::Usage;
        }
    }

    // An empty result means the list could not be used and ends the command with a usage error.
    const std::optional<ScaleListSnapshot> list = ConsoleRun::openScaleList(name(), listFile, "taken", err);
    if (!list)
        return ExitCode::Usage;
    if (!anyListed(BroadcastWorkflow::listOf(*list))) {
        err << "tessra-cli broadcast: " << QDir::toNativeSeparators(listFile) << " has no selected scale with an address\n";
        console.summary = QStringLiteral("broadcast: no scale selected");
        return ExitCode::Usage;
    }

    // Starts from the first selected row's files; an explicit --plu-file replaces the row's PLU
    // file, and PLU data goes only when some file name is left.
    BroadcastChoice choice = BroadcastChoice::withFilesOfFirstSelectedRow(*list);
    if (!files[0].isEmpty())
        choice.pluFile = files[0];
    choice.plu = !choice.pluFile.isEmpty();
    choice.labelD0File = files[1];
    choice.labelD1File = files[2];
    choice.labelD0 = !choice.labelD0File.isEmpty();
    choice.labelD1 = !choice.labelD1File.isEmpty();
    // Each switch sets its member to true when given and to false otherwise, overwriting any value
    // withFilesOfFirstSelectedRow left.
    for (const ImageFlag& flag : kFlags)
        choice.*flag.field = line.isSet(QLatin1String(flag.name));
    choice.scaleType = scaleType == QLatin1String("1024") ? BroadcastChoice::ScaleType::Plu1024 : BroadcastChoice::ScaleType::Plu5120;
    if (choice.plu) {
        // The first selected row's file, named relative to the work folder.
        const QString pluPath = QDir(WorkDirectory::current()).filePath(choice.pluFile);
        // A PLU file missing here only drops the PLU data, with a message, so labels and other
        // images are still sent.
        if (!QFileInfo::exists(pluPath)) {
            err << "tessra-cli broadcast: " << QDir::toNativeSeparators(pluPath) << ": no such file; no PLU data is sent\n";
            choice.plu = false;
        }
    }
    // A flag added to kFlags must be added here too, or a run with only that flag is refused as
    // having nothing to send.
    if (!choice.plu && !choice.labelD0 && !choice.labelD1 && !choice.functionSet && !choice.singleFont && !choice.doubleFont
        && !choice.clearAccount && !choice.units) {
        err << "tessra-cli broadcast: nothing to send: give --plu-file, a label file or an image option\n";
        console.summary = QStringLiteral("broadcast: nothing to send");
        return ExitCode::Usage;
    }

    auto workflow = std::make_shared<BroadcastWorkflow>(*list, choice, ImageSettings::fromProcess());
    workflow->setMaxPasses(passes);
    const ConsoleRun::Outcome outcome = runBroadcast(workflow, choices, console);
    if (!console.quiet)
        err << "broadcast passes: " << workflow->passes() << '\n';
    console.summary = QStringLiteral("broadcast: %1 passes, %2")
                          .arg(workflow->passes())
                          .arg(outcome.ok ? QStringLiteral("every listed scale received everything") : QStringLiteral("failed"));
    // A stopping signal decides the exit status before the outcome does.
    if (outcome.signal != 0)
        return ConsoleRun::exitCodeOfSignal(outcome.signal);
    return outcome.ok ? ExitCode::Done : ExitCode::Failed;
}
