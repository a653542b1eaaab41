/*
 * Runs one tessra-cli command line. runCli drops the program name, takes --home and --quiet, and
 * finds the named command in allCommands. runCommand then prints the command's help or parses its
 * words against its declarations. Next it checks and resolves the home folder, starts the program
 * on it and warns about start-up problems. It makes file names absolute in the work folder and
 * runs the command. Under --quiet only err, the report stream and one summary line reach the user.
 * Usage texts are built from each command's declared options and arguments.
 */
#include "CliApplication.h"

#include "BroadcastCommand.h"
#include "BuildLabelCommand.h"
#include "BuildPluCommand.h"
#include "BuildUpdateCommands.h"
#include "UpdateCommands.h"
#include "BuildSmallCommand.h"
#include "Command.h"
#include "DemoCommand.h"
#include "DepartmentsCommand.h"
#include "EncipherCommand.h"
#include "ExchangeCommand.h"
#include "DownloadCommand.h"
#include "FontCommands.h"
#include "HotkeyCommands.h"
#include "FunctionCommands.h"
#include "FunctionSetCommands.h"
#include "ImportCommand.h"
#include "InitCommand.h"
#include "LangCommand.h"
#include "PingCommand.h"
#include "RunScheduleCommand.h"
#include "ProgramCommands.h"
#include "SalesCommands.h"
#include "SyncCentralCommand.h"
#include "ScaleReportCommands.h"
#include "SettingsCommand.h"
#include "TestNetworkCommand.h"
#include "TraceCodesCommand.h"
#include "UploadAccountCommand.h"
#include "UploadParameterCommand.h"

#include "app/Startup.h"
#include "app/StartupReport.h"
#include "config/ProgramFolder.h"
#include "config/SystemSettings.h"
#include "config/WorkDirectory.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>

#include <exception>
#include <memory>
#include <vector>

namespace {

// The order here is the order of the command list in the usage. Lookup by name takes the first
// match.
std::vector<std::unique_ptr<Command>> allCommands()
{
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(std::make_unique<InitCommand>());
    commands.push_back(std::make_unique<SettingsCommand>());
    commands.push_back(std::make_unique<LangCommand>());
    commands.push_back(std::make_unique<EncipherCommand>());
    commands.push_back(std::make_unique<ExchangeCommand>());
    commands.push_back(std::make_unique<BuildFunctionCommand>());
    commands.push_back(std::make_unique<ReadFunctionCommand>());
    commands.push_back(std::make_unique<FunctionSetCommand>());
    commands.push_back(std::make_unique<BuildBarcodesCommand>());
    commands.push_back(std::make_unique<PingCommand>());
    commands.push_back(std::make_unique<BuildPluCommand>());
    commands.push_back(std::make_unique<BuildUpdatePluCommand>());
    commands.push_back(std::make_unique<BuildUpdatePriceCommand>());
    commands.push_back(std::make_unique<BuildSmallCommand>());
    commands.push_back(std::make_unique<BuildLogoCommand>());
    commands.push_back(std::make_unique<TestNetworkCommand>());
    commands.push_back(std::make_unique<BuildFontsCommand>());
    commands.push_back(std::make_unique<BuildLfzkCommand>());
    commands.push_back(std::make_unique<LfzkCodeCommand>());
    commands.push_back(std::make_unique<BuildLabelCommand>());
    commands.push_back(std::make_unique<BuildHotkeyCommand>());
    commands.push_back(std::make_unique<HotkeyLayoutCommand>());
    commands.push_back(std::make_unique<DownloadCommand>());
    commands.push_back(std::make_unique<TraceCodesCommand>());
    commands.push_back(std::make_unique<BroadcastCommand>());
    commands.push_back(std::make_unique<DownloadHotkeyCommand>());
    commands.push_back(std::make_unique<DownloadPluCommand>());
    commands.push_back(std::make_unique<UpdatePluCommand>());
    commands.push_back(std::make_unique<UpdatePriceCommand>());
    commands.push_back(std::make_unique<ImportCommand>());
    commands.push_back(std::make_unique<UploadAccountCommand>());
    commands.push_back(std::make_unique<UpdateAndUploadCommand>());
    commands.push_back(std::make_unique<UploadParameterCommand>());
    commands.push_back(std::make_unique<UpdateProgramCommand>());
    commands.push_back(std::make_unique<FactoryCommand>());
    commands.push_back(std::make_unique<DepartmentsCommand>());
    commands.push_back(std::make_unique<SalesCommand>());
    commands.push_back(std::make_unique<SaleReportCommand>());
    commands.push_back(std::make_unique<SyncCentralCommand>());
    commands.push_back(std::make_unique<OperatorReportCommand>());
    commands.push_back(std::make_unique<SecurityLogCommand>());
    commands.push_back(std::make_unique<RunScheduleCommand>());
    commands.push_back(std::make_unique<DemoCommand>());
    return commands;
}

// These numbers must stay in step with the ExitCode constants in Command.h.
constexpr char ExitCodesText[] = "exit status: 0 all done (every selected scale ended \"O\"), 1 some scale or check failed,\n"
                                 "  2 usage error, unreadable input, nothing selected or nothing to send, 130 stopped by Ctrl+C\n";

const char* const GlobalOptionsText = "  --home DIR   the program folder (default: $TESSRA_HOME, else the program's own folder);\n"
                                      "               it must exist, except for the commands that make it (init)\n"
                                      "  --quiet      print only failures and one summary line\n";

// Builds the one-line form of a command from its declarations. For example, a required value
// option "x" named "N" and an optional argument "FILE" give "name --x N [FILE]". Options come
// first, in declared order.
QString synopsis(const Command& command)
{
    QString text = command.name();
    for (const CommandOption& option : command.options()) {
        QString word = QStringLiteral("--") + option.name;
        if (option.takesValue())
            word += QLatin1Char(' ') + option.valueName;
        // Required options are shown bare, all others in brackets.
        text += option.required ? QLatin1Char(' ') + word : QStringLiteral(" [%1]").arg(word);
    }
    for (const CommandArgument& argument : command.arguments())
        text += argument.optional ? QStringLiteral(" [%1]").arg(argument.name) : QLatin1Char(' ') + argument.name;
    return text;
}

void printUsage(const std::vector<std::unique_ptr<Command>>& commands, QTextStream& stream)
{
    stream << "usage: tessra-cli [--home DIR] [--quiet] COMMAND [ARGS...]\n\ncommands:\n";
    for (const auto& command : commands)
        stream << "  " << command->name().leftJustified(14) << ' ' << command->description() << '\n';
    stream << "\n\"tessra-cli COMMAND --help\" shows a command's options.\n\noptions:\n" << GlobalOptionsText << '\n' << ExitCodesText;
    stream.flush();
}

void printCommandUsage(const Command& command, QTextStream& stream)
{
    stream << "usage: tessra-cli [--home DIR] [--quiet] " << synopsis(command) << "\n\n" << command.description() << '\n';
    // Set when any option or argument names a file, so the work-folder note is printed only for
    // commands that take files.
    bool files = false;
    const QList<CommandOption> options = command.options();
    if (!options.isEmpty()) {
        stream << "\noptions:\n";
        for (const CommandOption& option : options) {
            QString head = QStringLiteral("--") + option.name;
            if (option.takesValue())
                head += QLatin1Char(' ') + option.valueName;
            stream << "  " << head.leftJustified(22) << ' ' << option.help << '\n';
            files = files || option.isFile();
        }
    }
    for (const CommandArgument& argument : command.arguments())
        files = files || argument.isFile;
    if (files)
        stream << "\nA relative file name is taken in the work folder (SYSTEM.CFG [TESSRA] \"WorkDir\").\n";
    stream << "\nglobal options:\n" << GlobalOptionsText << '\n' << ExitCodesText;
    stream.flush();
}

// Looks for --help or -h only before a "--", because words after it are plain arguments. Removes
// the first one found.
bool takeHelp(QStringList& arguments)
{
    const qsizetype end = arguments.indexOf(QStringLiteral("--"));
    for (qsizetype i = 0; i < (end < 0 ? arguments.size() : end); ++i) {
        if (arguments[i] == QLatin1String("--help") || arguments[i] == QLatin1String("-h")) {
            arguments.removeAt(i);
            return true;
        }
    }
    return false;
}

// The start-up problems a command runs with: files that are there but wrong, values not taken.
void printStartupProblems(const StartupReport& report, QTextStream& err)
{
    for (const QString& problem : report.problems())
        err << "tessra-cli: warning: " << problem << '\n';
}

// An absolute name is only cleaned. A relative one is joined to the current work folder first, so
// "a/../b.txt" in a work folder "/w" becomes "/w/b.txt".
QString inWorkFolder(const QString& name)
{
    return QDir::isAbsolutePath(name) ? QDir::cleanPath(name) : QDir::cleanPath(QDir(WorkDirectory::current()).filePath(name));
}

// The steps run in order: help, parse, home check, program folder, start-up, file names, execute,
// quiet summary. A failure before execute returns without starting the program.
int runCommand(Command& command, QStringList arguments, const QString& home, bool quiet, QTextStream& out, QTextStream& err)
{
    const QString prefix = QStringLiteral("tessra-cli ") + command.name() + QStringLiteral(": ");
    // Help is checked before parsing, so "COMMAND --help" works even when required options or
    // arguments are missing.
    if (takeHelp(arguments)) {
        printCommandUsage(command, out);
        return ExitCode::Done;
    }
    const QList<CommandOption> options = command.options();
    const QList<CommandArgument> declared = command.arguments();
    QString error;
    std::optional<CommandLine> line = CommandLine::parse(options, declared, arguments, &error);
    if (!line) {
        // A parse failure prints the error and the command's synopsis on err and exits 2.
        err << prefix << error << '\n' << "usage: tessra-cli [--home DIR] [--quiet] " << synopsis(command) << '\n';
        return ExitCode::Usage;
    }

    // The home folder is taken from --home first, then TESSRA_HOME, then the command's
    // defaultHome. An empty result is passed on to ProgramFolder::resolve.
    QString homeFolder = home.isEmpty() ? qEnvironmentVariable("TESSRA_HOME") : home;
    if (homeFolder.isEmpty())
        homeFolder = command.defaultHome();
    // Only an existing directory passes. Commands that create their home skip this and get
    // prepareHome after the folder is resolved.
    if (!homeFolder.isEmpty() && !command.createsHome()) {
        const QFileInfo info(homeFolder);
        if (!info.isDir()) {
            err << "tessra-cli: the home folder " << QDir::toNativeSeparators(homeFolder)
                << (info.exists() ? " is not a folder" : " does not exist (\"tessra-cli --home DIR init\" makes one)") << '\n';
            return ExitCode::Usage;
        }
    }
    const QString folder = ProgramFolder::resolve(homeFolder);
    // prepareHome runs before the report and startProgram, so a new folder is prepared before
    // anything reads it.
    if (command.createsHome() && !command.prepareHome(folder, err))
        return ExitCode::Failed;
    StartupReport report = StartupReport::inspect(folder);
    startProgram(folder);
    // Setting values can only be checked once startProgram has loaded a settings file.
    if (systemSettings().SettingsFile)
        report.checkSettingValues(*systemSettings().SettingsFile);
    printStartupProblems(report, err);
    // File names are resolved after start-up, because the work folder named in the usage text
    // comes from SYSTEM.CFG.
    line->resolveFiles(options, declared, inWorkFolder);

    QString discarded;
    // With --quiet the command's out writes into this discarded string. report stays the real out,
    // so failures and the summary still appear.
    QTextStream silent(&discarded, QIODevice::WriteOnly);
    Console console { quiet ? silent : out, err, out, quiet, {} };
    int code = ExitCode::Failed;
    // An exception from the command ends it with exit 1 and its message on err, not with a crash.
    try {
        code = command.execute(*line, console);
    } catch (const std::exception& exception) {
        err << prefix << exception.what() << '\n';
        code = ExitCode::Failed;
    }
    // A summary left empty by the command gets a default. For example, exit 2 gives "NAME: failed
    // (exit 2)".
    if (quiet && console.summary.isEmpty())
        console.summary = code == ExitCode::Done ? command.name() + QStringLiteral(": done")
                                                 : command.name() + QStringLiteral(": failed (exit %1)").arg(code);
    if (quiet)
        out << console.summary << '\n';
    return code;
}

} // namespace

// The first word is the program name.
int runCli(QStringList arguments, QTextStream& out, QTextStream& err)
{
    const auto commands = allCommands();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    const QString home = ProgramFolder::takeHomeArgument(arguments);
    // --quiet is removed wherever it stands, also after the command name or after "--".
    const bool quiet = arguments.removeAll(QStringLiteral("--quiet")) > 0;
    // With no command the usage goes to err with exit 2. An explicit --help or -h sends it to out
    // with exit 0.
    if (arguments.isEmpty() || arguments.first() == QLatin1String("--help") || arguments.first() == QLatin1String("-h")) {
        printUsage(commands, arguments.isEmpty() ? err : out);
        return arguments.isEmpty() ? ExitCode::Usage : ExitCode::Done;
    }
    const QString name = arguments.takeFirst();
    for (const auto& command : commands) {
        if (command->name() == name) {
            // Both streams are flushed, so all output is out before the exit code is returned.
            const int code = runCommand(*command, arguments, home, quiet, out, err);
            out.flush();
            err.flush();
            return code;
        }
    }
    // An unknown name is reported with the full command list and exit 2.
    err << "tessra-cli: unknown command \"" << name << "\"\n";
    printUsage(commands, err);
    return ExitCode::Usage;
}
