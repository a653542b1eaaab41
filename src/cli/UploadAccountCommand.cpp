/*
 * Defines the two console commands that collect sales. Both open the scale list and build one
 * SalesWriter from the process's sales settings. Each builds its workflow around that writer and
 * runs it through ConsoleRun::runScales. The combined command differs only in its workflow, which
 * also takes the image settings for the PLU update part.
 */
#include "UploadAccountCommand.h"

#include "ConsoleRun.h"

#include "exchange/UpdatePluAndUploadAccountWorkflow.h"
#include "images/ImageSettings.h"
#include "sales/SalesSettings.h"
#include "sales/SalesWriter.h"
#include "sales/UploadAccountWorkflow.h"

#include <memory>

namespace {

// The braces build a list with exactly one option, the required --list input file.
QList<CommandOption> listOption()
{
    return { { QStringLiteral("list"), CommandOption::Kind::InputFile, QStringLiteral("FILE.L32"), QStringLiteral("the scale list"), true } };
}

// Runs the run that make gives for the list with the program's sales writer. The writer outlives
// the run; the run takes the rest of its sales settings from its own snapshot of SYSTEM.CFG.
template <typename Make>
int runWithWriter(const QString& command, const CommandLine& line, const RunChoices& choices, Console& console, Make make)
{
    const std::optional<ScaleListSnapshot> list = ConsoleRun::openScaleList(command, line.value(QStringLiteral("list")), "taken", console.err);
    if (!list)
        return ExitCode::Usage;
    // The settings are read once, before the writer, and the writer is built from this copy.
    const SalesSettings settings = SalesSettings::fromProcess();
    SalesWriter writer(settings);
    // make gets the writer by non-const reference; the writer stays on this stack frame until
    // runScales has returned.
    return ConsoleRun::runScales(make(*list, writer), choices, command, console);
}

} // namespace

QList<CommandOption> UploadAccountCommand::runOptions() const
{
    return listOption();
}

int UploadAccountCommand::executeRun(const CommandLine& line, const RunChoices& choices, Console& console)
{
    return runWithWriter(name(), line, choices, console, [](const ScaleListSnapshot& list, SalesWriter& writer) {
        return std::make_shared<UploadAccountWorkflow>(list, writer);
    });
}

QList<CommandOption> UpdateAndUploadCommand::runOptions() const
{
    return listOption();
}

int UpdateAndUploadCommand::executeRun(const CommandLine& line, const RunChoices& choices, Console& console)
{
    return runWithWriter(name(), line, choices, console, [](const ScaleListSnapshot& list, SalesWriter& writer) {
        // Unlike upload-account, this workflow also needs the image settings, because it updates
        // PLUs after the upload.
        return std::make_shared<UpdatePluAndUploadAccountWorkflow>(list, ImageSettings::fromProcess(), writer);
    });
}
