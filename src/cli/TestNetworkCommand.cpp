#include "TestNetworkCommand.h"

#include "ConsoleInteraction.h"
#include "ConsoleRun.h"

#include "config/WorkDirectory.h"
#include "workflow/NetworkTestWorkflow.h"

#include <memory>

QList<CommandOption> TestNetworkCommand::options() const
{
    return QList<CommandOption> { { QStringLiteral("list"), CommandOption::Kind::InputFile, QStringLiteral("FILE.L32"),
                                    QStringLiteral("the scale list"), true } }
    + ConsoleInteraction::answerOptions();
}

int TestNetworkCommand::execute(const CommandLine& line, Console& console)
{
    const std::optional<ConsoleInteraction::Answer> answer = ConsoleInteraction::answerOf(line);
    if (!answer) {
        console.err << "tessra-cli test-network: give --yes or --no, not both\n";
        return ExitCode::Usage;
    }
    const QString file = line.value(QStringLiteral("list"));
    const std::optional<ScaleListSnapshot> list = ConsoleRun::openScaleList(name(), file, "tested", console.err);
    if (!list)
        return ExitCode::Usage;

    auto workflow = std::make_shared<NetworkTestWorkflow>(*list, WorkDirectory::current());
    const int code = ConsoleRun::runScales(workflow, *answer, name(), console);
    if (workflow->summary().LinkOpened && workflow->summary().taken() == 0)
        console.err << "tessra-cli test-network: " << file << " holds no scale address\n";
    return code;
}
