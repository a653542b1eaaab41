/*
 * Opens the scale list given by --list and runs an UploadParameterWorkflow over it through
 * ConsoleRun::runScales; an unreadable list exits with the usage code.
 */
#include "UploadParameterCommand.h"

#include "ConsoleRun.h"

#include "function/UploadParameterWorkflow.h"

#include <memory>

QList<CommandOption> UploadParameterCommand::runOptions() const
{
    return { { QStringLiteral("list"), CommandOption::Kind::InputFile, QStringLiteral("FILE.L32"), QStringLiteral("the scale list"), true } };
}

int UploadParameterCommand::executeRun(const CommandLine& line, const RunChoices& choices, Console& console)
{
    const std::optional<ScaleListSnapshot> list = ConsoleRun::openScaleList(name(), line.value(QStringLiteral("list")), "taken", console.err);
    if (!list)
        return ExitCode::Usage;
    // The workflow is built from the list alone; no image or sales settings are passed.
    return ConsoleRun::runScales(std::make_shared<UploadParameterWorkflow>(*list), choices, name(), console);
}
