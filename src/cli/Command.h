#pragma once

#include "CommandLine.h"
#include "ConsoleInteraction.h"

#include <QList>
#include <QString>
#include <QTextStream>

#include <optional>

// The exit status of every tessra-cli command, for scripts and cron.
namespace ExitCode {
inline constexpr int Done = 0; // everything done: every selected scale ended "O"
inline constexpr int Failed = 1; // some scale or check failed
inline constexpr int Usage = 2; // a wrong command line, unreadable input, nothing selected or nothing to send
inline constexpr int Stopped = 130; // stopped by Ctrl+C (128 + the signal; 143 for SIGTERM)
} // namespace ExitCode

// Where a command writes. The streams are injected so tests run commands in-process.
struct Console {
    QTextStream& out; // what the command prints; nothing reaches the user with --quiet
    QTextStream& err; // the program's messages, always shown
    QTextStream& report; // standard output even with --quiet: failures and the summary line
    bool quiet = false;
    // The one line --quiet prints at the end; a command that leaves it empty gets "NAME: done"
    // or "NAME: failed (exit N)".
    QString summary;
};

// One subcommand of tessra-cli. It declares its options and arguments, so the framework parses
// every command line the same way: an unknown option is named, "COMMAND --help" prints the
// usage, file names are taken in the work folder, the home folder is checked and prepared.
class Command
{
public:
    virtual ~Command() = default;
    virtual QString name() const = 0;
    // One line for the list of commands.
    virtual QString description() const = 0;
    virtual QList<CommandOption> options() const = 0;
    virtual QList<CommandArgument> arguments() const { return {}; }
    // True for the commands that make a home folder that does not exist yet; every other
    // command refuses a --home that is not there.
    virtual bool createsHome() const { return false; }
    // The program folder when neither --home nor TESSRA_HOME names one; empty: the executable's.
    virtual QString defaultHome() const { return {}; }
    // For a command that creates its home: called with the program folder (created when missing)
    // before the settings are loaded from it; false ends the command with exit status 1.
    virtual bool prepareHome(const QString& programFolder, QTextStream& err)
    {
        Q_UNUSED(programFolder);
        Q_UNUSED(err);
        return true;
    }
    // Runs with the parsed command line, its file names already made absolute. Returns the exit code.
    virtual int execute(const CommandLine& line, Console& console) = 0;
};

// What every run command takes besides its own options, the same for all of them.
struct RunChoices {
    // --yes / --no: the answer to every question of the run (else asked on the terminal).
    ConsoleInteraction::Answer answer = ConsoleInteraction::Answer::Ask;
    // --sessions N: how many IP scales this run serves at once (1..98), instead of SYSTEM.CFG
    // [Comm] "Parallel sessions".
    std::optional<int> sessions;
};

// A command that runs a workflow over the scales (download, test-network, broadcast and every
// later one). It declares its own options; the framework adds --yes, --no and --sessions N,
// checks them (usage errors exit 2) and hands the run's choices to executeRun.
class RunCommand : public Command
{
public:
    QList<CommandOption> options() const final;
    int execute(const CommandLine& line, Console& console) final;

protected:
    virtual QList<CommandOption> runOptions() const = 0;
    virtual int executeRun(const CommandLine& line, const RunChoices& choices, Console& console) = 0;
};
