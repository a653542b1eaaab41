/*
 * The test-network command opens the scale list given by --list. It runs a NetworkTestWorkflow
 * over that list in the work directory through ConsoleRun::runScales and returns that run's code.
 * It adds one error line when the link opened but the workflow took no scale.
 */
#include "TestNetworkCommand.h"

#include "ConsoleInteraction.h"
#include "ConsoleRun.h"

#include "config/WorkDirectory.h"
#include "workflow/NetworkTestWorkflow.h"

#include <memory>

QList<CommandOption> TestNetworkCommand::runOptions() const
{
    return { { QStringLiteral("list"), CommandOption::Kind::InputFile, QStringLiteral("FILE.L32"), QStringLiteral("the scale list"), true } };
}

int TestNetworkCommand::executeRun(const CommandLine& line, const RunChoices& choices, Console& console)
{
    const QString file = line.value(QStringLiteral("list"));
    const std::optional<ScaleListSnapshot> list = ConsoleRun::openScaleList(name(), file, "tested", console.err);
    if (!list)
        return ExitCode::Usage;

    // The workflow is held in a named pointer so its summary can still be read after the run.
    auto workflow = std::make_shared<NetworkTestWorkflow>(*list, WorkDirectory::current());
    const int code = ConsoleRun::runScales(workflow, choices, name(), console);
    // The link opened but no scale was taken, so the file itself gave nothing to test. The note is
    // added to the output, but the exit code stays the run's own.
    if (workflow->summary().LinkOpened && workflow->summary().taken() == 0)
        console.err << "tessra-cli test-network: " << file << " holds no scale address\n";
    return code;
}
