/*
 * Gives every run command the shared options --yes, --no and --sessions N on top of its own
 * runOptions. execute checks them and maps any misuse to exit 2. It then hands the resulting
 * RunChoices to the subclass's executeRun.
 */
#include "Command.h"

#include "workflow/RunSettings.h"

namespace {

const QString SessionsOption = QStringLiteral("sessions");

} // namespace

QList<CommandOption> RunCommand::options() const
{
    // The command's own options come first, then --yes/--no, then --sessions, which is the order
    // shown in its help.
    return runOptions() + ConsoleInteraction::answerOptions()
        + QList<CommandOption> { { SessionsOption, CommandOption::Kind::Value, QStringLiteral("N"),
                                   QStringLiteral("serve N IP scales at once, 1 to %1 (default: SYSTEM.CFG [Comm] \"Parallel sessions\", 8)")
                                       .arg(RunSettings::MaxSessions) } };
}

int RunCommand::execute(const CommandLine& line, Console& console)
{
    const QString prefix = QStringLiteral("tessra-cli ") + name() + QStringLiteral(": ");
    RunChoices choices;
    const std::optional<ConsoleInteraction::Answer> answer = ConsoleInteraction::answerOf(line);
    if (!answer) {
        console.err << prefix << "give --yes or --no, not both\n";
        return ExitCode::Usage;
    }
    choices.answer = *answer;
    // --sessions must be a whole number from 1 to RunSettings::MaxSessions. For example, "0" or
    // "abc" exits 2, while "4" sets sessions to 4. Left out, choices.sessions stays empty.
    if (line.isSet(SessionsOption)) {
        const QString text = line.value(SessionsOption);
        bool number = false;
        const int sessions = text.toInt(&number);
        if (!number || sessions < 1 || sessions > RunSettings::MaxSessions) {
            console.err << prefix << "--sessions takes a number from 1 to " << RunSettings::MaxSessions << ", not \"" << text << "\"\n";
            return ExitCode::Usage;
        }
        choices.sessions = sessions;
    }
    return executeRun(line, choices, console);
}
