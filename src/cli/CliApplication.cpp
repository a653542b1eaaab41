#include "CliApplication.h"

#include "BroadcastCommand.h"
#include "BuildLabelCommand.h"
#include "BuildPluCommand.h"
#include "BuildSmallCommand.h"
#include "Command.h"
#include "DemoCommand.h"
#include "DownloadCommand.h"
#include "FontCommands.h"
#include "FunctionCommands.h"
#include "LangCommand.h"
#include "PingCommand.h"
#include "SettingsCommand.h"
#include "TestNetworkCommand.h"

#include "app/Startup.h"
#include "config/ProgramFolder.h"

#include <memory>
#include <vector>

namespace {

std::vector<std::unique_ptr<Command>> allCommands()
{
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(std::make_unique<SettingsCommand>());
    commands.push_back(std::make_unique<LangCommand>());
    commands.push_back(std::make_unique<BuildFunctionCommand>());
    commands.push_back(std::make_unique<ReadFunctionCommand>());
    commands.push_back(std::make_unique<PingCommand>());
    commands.push_back(std::make_unique<BuildPluCommand>());
    commands.push_back(std::make_unique<BuildSmallCommand>());
    commands.push_back(std::make_unique<TestNetworkCommand>());
    commands.push_back(std::make_unique<BuildFontsCommand>());
    commands.push_back(std::make_unique<BuildLfzkCommand>());
    commands.push_back(std::make_unique<LfzkCodeCommand>());
    commands.push_back(std::make_unique<BuildLabelCommand>());
    commands.push_back(std::make_unique<DownloadCommand>());
    commands.push_back(std::make_unique<BroadcastCommand>());
    commands.push_back(std::make_unique<DemoCommand>());
    return commands;
}

void printUsage(const std::vector<std::unique_ptr<Command>>& commands, QTextStream& stream)
{
    stream << "usage: tessra-cli [--home DIR] COMMAND [ARGS...]\n\ncommands:\n";
    for (const auto& command : commands)
        stream << "  " << command->usage() << '\n';
    stream.flush();
}

} // namespace

int runCli(QStringList arguments, QTextStream& out, QTextStream& err)
{
    const auto commands = allCommands();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    QString home = ProgramFolder::takeHomeArgument(arguments);
    if (arguments.isEmpty() || arguments.first() == QLatin1String("--help") || arguments.first() == QLatin1String("-h")) {
        printUsage(commands, arguments.isEmpty() ? err : out);
        return arguments.isEmpty() ? 2 : 0;
    }
    const QString name = arguments.takeFirst();
    for (const auto& command : commands) {
        if (command->name() == name) {
            if (home.isEmpty() && qEnvironmentVariableIsEmpty("TESSRA_HOME"))
                home = command->defaultHome();
            if (!command->prepareHome(ProgramFolder::resolve(home), err)) {
                err.flush();
                return 1;
            }
            startProgram(home);
            const int code = command->execute(arguments, out, err);
            out.flush();
            err.flush();
            return code;
        }
    }
    err << "tessra-cli: unknown command \"" << name << "\"\n";
    printUsage(commands, err);
    return 2;
}
