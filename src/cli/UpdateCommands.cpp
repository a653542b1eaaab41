/*
 * Defines three console commands that share one path. Each opens the scale list named by --list,
 * builds PLU run options with the platform's update notice, and hands a workflow made by its own
 * lambda to ConsoleRun::runScales, which gives the exit code. Only Update PLU adds a check before
 * that path and passes its --auto switch into the workflow.
 */
#include "UpdateCommands.h"

#include "ConsoleRun.h"

#include "config/SystemSettings.h"
#include "images/ImageSettings.h"
#include "transfer/DownloadPluWorkflow.h"
#include "transfer/UpdateNotice.h"
#include "transfer/UpdatePluWorkflow.h"
#include "transfer/UpdatePriceWorkflow.h"

#include <memory>

namespace {

CommandOption listOption()
{
    return { QStringLiteral("list"), CommandOption::Kind::InputFile, QStringLiteral("FILE.L32"), QStringLiteral("the scale list"), true };
}

// make is called once, with the opened list and the options, and only after the list opened. An
// unreadable list returns the usage code before any workflow is built.
template <typename Make>
int runOn(const QString& command, const CommandLine& line, const RunChoices& choices, Console& console, Make make)
{
    const std::optional<ScaleListSnapshot> list = ConsoleRun::openScaleList(command, line.value(QStringLiteral("list")), "taken", console.err);
    if (!list)
        return ExitCode::Usage;
    PluRunOptions options;
    // Every command in this file gets the same notice; no other option field is set here.
    options.notice = UpdateNotice::platform();
    return ConsoleRun::runScales(make(*list, options), choices, command, console);
}

} // namespace

QList<CommandOption> DownloadPluCommand::runOptions() const
{
    return { listOption() };
}

int DownloadPluCommand::executeRun(const CommandLine& line, const RunChoices& choices, Console& console)
{
    return runOn(name(), line, choices, console, [](const ScaleListSnapshot& list, const PluRunOptions& options) {
        return std::make_shared<DownloadPluWorkflow>(list, ImageSettings::fromProcess(), options);
    });
}

QList<CommandOption> UpdatePluCommand::runOptions() const
{
    return { listOption(),
             { QStringLiteral("auto"), CommandOption::Kind::Switch, {},
               QStringLiteral("send \"autowri.txm\" of the work folder to every selected scale (automatic mode)") } };
}

int UpdatePluCommand::executeRun(const CommandLine& line, const RunChoices& choices, Console& console)
{
    // The City value is compared exactly with "SZECHWAN". The refusal comes before the list is
    // even opened, so a bad --list is not reported in that case.
    if (systemSettings().City == "SZECHWAN") {
        console.err << "tessra-cli update-plu: Update PLU does nothing in this installation ([Language] City \"SZECHWAN\")\n";
        return ExitCode::Usage;
    }
    // The switch is read once and captured by value, so the workflow gets a plain bool and not the
    // command line.
    const bool automatic = line.isSet(QStringLiteral("auto"));
    return runOn(name(), line, choices, console, [automatic](const ScaleListSnapshot& list, const PluRunOptions& options) {
        return std::make_shared<UpdatePluWorkflow>(list, ImageSettings::fromProcess(), options, automatic);
    });
}

QList<CommandOption> UpdatePriceCommand::runOptions() const
{
    return { listOption() };
}

int UpdatePriceCommand::executeRun(const CommandLine& line, const RunChoices& choices, Console& console)
{
    return runOn(name(), line, choices, console, [](const ScaleListSnapshot& list, const PluRunOptions& options) {
        return std::make_shared<UpdatePriceWorkflow>(list, ImageSettings::fromProcess(), options);
    });
}
