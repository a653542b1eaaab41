#include "ConsoleInteraction.h"

#include <QDir>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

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
    return yes ? Answer::Yes : no ? Answer::No : Answer::Ask;
}

bool ConsoleInteraction::AskYesNo(Kind, const QString& caption, const QString& text)
{
    if (FAnswer != Answer::Ask) {
        const bool yes = FAnswer == Answer::Yes;
        if (!FQuiet) {
            FErr << caption << ": " << text << (yes ? " yes" : " no") << " (given on the command line)\n";
            FErr.flush();
        }
        return yes;
    }
    FErr << caption << ": " << text;
    if (!inputIsTerminal()) {
        FErr << " no (input is not a terminal; give --yes or --no)\n";
        FErr.flush();
        return false;
    }
    FErr << " [y/N] ";
    FErr.flush();
    char line[64] = {};
    if (!std::fgets(line, sizeof line, stdin))
        return false;
    return line[0] == 'y' || line[0] == 'Y';
}

void ConsoleInteraction::ShowMessage(Kind kind, const QString& caption, const QString& text)
{
    if (FQuiet && kind == Kind::Information)
        return;
    static const char* const prefixes[] = { "", "warning: ", "error: " };
    FErr << prefixes[static_cast<int>(kind)] << caption << ": " << text << '\n';
    FErr.flush();
}

void ConsoleInteraction::OpenFile(const QString& path)
{
    if (FQuiet)
        return;
    FErr << "file written: " << QDir::toNativeSeparators(path) << '\n';
    FErr.flush();
}
