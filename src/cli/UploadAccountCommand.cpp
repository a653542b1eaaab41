#include "UploadAccountCommand.h"

#include "ConsoleRun.h"

#include "sales/SalesSettings.h"
#include "sales/SalesWriter.h"
#include "sales/UploadAccountWorkflow.h"

#include <memory>

QList<CommandOption> UploadAccountCommand::runOptions() const
{
    return { { QStringLiteral("list"), CommandOption::Kind::InputFile, QStringLiteral("FILE.L32"), QStringLiteral("the scale list"), true } };
}

int UploadAccountCommand::executeRun(const CommandLine& line, const RunChoices& choices, Console& console)
{
    const std::optional<ScaleListSnapshot> list = ConsoleRun::openScaleList(name(), line.value(QStringLiteral("list")), "taken", console.err);
    if (!list)
        return ExitCode::Usage;
    // The writer outlives the run; the run takes the rest of its sales settings from its own
    // snapshot of SYSTEM.CFG.
    const SalesSettings settings = SalesSettings::fromProcess();
    SalesWriter writer(settings.databasePath(), settings.keepDays);
    return ConsoleRun::runScales(std::make_shared<UploadAccountWorkflow>(*list, writer), choices, name(), console);
}
