/*
 * Implements update-program and factory as RunCommands. Both take a scale list from --list and
 * hand a workflow to ConsoleRun::runScales, which drives the selected scales. update-program reads
 * the firmware file first, so a bad file exits with the usage code before the list is opened.
 * factory builds a DownloadChoice with only the factory part switched on and the PLU part off.
 */
#include "ProgramCommands.h"

#include "ConsoleRun.h"

#include "images/ImageSettings.h"
#include "transfer/DownloadChoice.h"
#include "transfer/DownloadWorkflow.h"
#include "transfer/FirmwareImage.h"
#include "transfer/ProgramUpdateWorkflow.h"

#include <memory>

namespace {

CommandOption listOption()
{
    return { QStringLiteral("list"), CommandOption::Kind::InputFile, QStringLiteral("FILE.L32"), QStringLiteral("the scale list"), true };
}

} // namespace

QList<CommandArgument> UpdateProgramCommand::arguments() const
{
    return { { QStringLiteral("FIRMWARE"), true } };
}

QList<CommandOption> UpdateProgramCommand::runOptions() const
{
    return { listOption() };
}

int UpdateProgramCommand::executeRun(const CommandLine& line, const RunChoices& choices, Console& console)
{
    QString error;
    // The image is read here only to validate the file; the workflow is given the path, not the
    // image that was read.
    if (!FirmwareImage::read(line.argument(0), &error)) {
        console.err << "tessra-cli " << name() << ": " << error << '\n';
        return ExitCode::Usage;
    }
    const std::optional<ScaleListSnapshot> list = ConsoleRun::openScaleList(name(), line.value(QStringLiteral("list")), "taken", console.err);
    // An empty optional means the list could not be opened; openScaleList has already reported why
    // on console.err.
    if (!list)
        return ExitCode::Usage;
    return ConsoleRun::runScales(std::make_shared<ProgramUpdateWorkflow>(*list, line.argument(0)), choices, name(), console);
}

QList<CommandOption> FactoryCommand::runOptions() const
{
    return { listOption() };
}

int FactoryCommand::executeRun(const CommandLine& line, const RunChoices& choices, Console& console)
{
    const std::optional<ScaleListSnapshot> list = ConsoleRun::openScaleList(name(), line.value(QStringLiteral("list")), "taken", console.err);
    if (!list)
        return ExitCode::Usage;
    DownloadChoice choice;
    // Only the factory part is downloaded; the PLU data stays off.
    choice.plu = false;
    choice.factory = true;
    return ConsoleRun::runScales(std::make_shared<DownloadWorkflow>(*list, choice, ImageSettings::fromProcess()), choices, name(), console);
}
