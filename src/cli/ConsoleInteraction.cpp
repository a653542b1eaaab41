/*
 * Answers the run's yes/no questions and shows its messages on the err stream. A preset --yes or
 * --no answers every question at once and echoes it unless quiet. Otherwise the question is asked
 * on a Unix terminal. It is answered No when the run is cancelled, input is not a terminal, or the
 * line is not y/Y. On Unix, readAnswer waits for input in 50 ms slices, checking FCancelled
 * between them.
 */
#include "ConsoleInteraction.h"

#include <QDir>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <unistd.h>
#endif

namespace {

// Outside Unix this is always false, so there every question without --yes or --no is answered No.
bool inputIsTerminal()
{
#ifdef Q_OS_UNIX
    return isatty(STDIN_FILENO) != 0;
#else
    return false;
#endif
}

} // namespace

ConsoleInteraction::ConsoleInteraction(QTextStream& err, Answer answer, bool quiet) : FErr(err), FAnswer(answer), FQuiet(quiet) {}

QList<CommandOption> ConsoleInteraction::answerOptions()
{
    return { { QStringLiteral("yes"), CommandOption::Kind::Switch, {}, QStringLiteral("answer every question Yes") },
             { QStringLiteral("no"), CommandOption::Kind::Switch, {}, QStringLiteral("answer every question No") } };
}

std::optional<ConsoleInteraction::Answer> ConsoleInteraction::answerOf(const CommandLine& line)
{
    const bool yes = line.isSet(QStringLiteral("yes"));
    const bool no = line.isSet(QStringLiteral("no"));
    if (yes && no)
        return std::nullopt;
    // Neither switch given means Ask, and the question goes to the terminal.
    return yes ? Answer::Yes : no ? Answer::No : Answer::Ask;
}

std::optional<bool> ConsoleInteraction::readAnswer()
{
#ifdef Q_OS_UNIX
    // The input is looked at in short waits, so Ctrl+C ends the question instead of leaving the
    // run waiting for a line that never comes.
    constexpr int SliceMs = 50;
    pollfd input { STDIN_FILENO, POLLIN, 0 };
    // The loop ends as soon as input is readable or the run is cancelled.
    while (!FCancelled.load()) {
        if (::poll(&input, 1, SliceMs) > 0)
            break;
    }
    if (FCancelled.load())
        return std::nullopt;
#endif
    char line[64] = {};
    // End of input gives nothing, which AskYesNo treats as No.
    if (!std::fgets(line, sizeof line, stdin))
        return std::nullopt;
    // Only a first character of y or Y means Yes; an empty line or anything else is No.
    return line[0] == 'y' || line[0] == 'Y';
}

bool ConsoleInteraction::AskYesNo(Kind, const QString& caption, const QString& text)
{
    // A preset answer is returned without reading input. It is echoed with a note unless quiet.
    if (FAnswer != Answer::Ask) {
        const bool yes = FAnswer == Answer::Yes;
        if (!FQuiet) {
            FErr << caption << ": " << text << (yes ? " yes" : " no") << " (given on the command line)\n";
            FErr.flush();
        }
        return yes;
    }
    FErr << caption << ": " << text;
    if (FCancelled.load()) {
        FErr << " no (the run is stopped)\n";
        FErr.flush();
        return false;
    }
    if (!inputIsTerminal()) {
        FErr << " no (input is not a terminal; give --yes or --no)\n";
        FErr.flush();
        return false;
    }
    FErr << " [y/N] ";
    FErr.flush();
    const std::optional<bool> typed = readAnswer();
    // The stop is only noted when the read ended because of cancellation; plain end of input
    // returns No silently.
    if (!typed && FCancelled.load()) {
        FErr << "no (the run is stopped)\n";
        FErr.flush();
    }
    return typed.value_or(false);
}

void ConsoleInteraction::ShowMessage(Kind kind, const QString& caption, const QString& text)
{
    // --quiet hides only information messages; warnings and errors are always printed.
    if (FQuiet && kind == Kind::Information)
        return;
    static const char* const prefixes[] = { "", "warning: ", "error: " };
    // The prefix is chosen by the kind's numeric value: 0 none, 1 "warning: ", 2 "error: ".
    FErr << prefixes[static_cast<int>(kind)] << caption << ": " << text << '\n';
    FErr.flush();
}

void ConsoleInteraction::OpenFile(const QString& path)
{
    // Nothing is opened; the written path is only reported on err, and not at all under --quiet.
    if (FQuiet)
        return;
    FErr << "file written: " << QDir::toNativeSeparators(path) << '\n';
    FErr.flush();
}
