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

ConsoleInteraction::ConsoleInteraction(QTextStream& err, Answer answer) : FErr(err), FAnswer(answer) {}

bool ConsoleInteraction::takeAnswerOption(QStringList& arguments, Answer& answer)
{
    const bool yes = arguments.removeAll(QStringLiteral("--yes")) > 0;
    const bool no = arguments.removeAll(QStringLiteral("--no")) > 0;
    if (yes && no)
        return false;
    answer = yes ? Answer::Yes : no ? Answer::No : Answer::Ask;
    return true;
}

bool ConsoleInteraction::AskYesNo(Kind, const QString& caption, const QString& text)
{
    FErr << caption << ": " << text;
    if (FAnswer != Answer::Ask) {
        const bool yes = FAnswer == Answer::Yes;
        FErr << (yes ? " yes" : " no") << " (given on the command line)\n";
        FErr.flush();
        return yes;
    }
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
    static const char* const prefixes[] = { "", "warning: ", "error: " };
    FErr << prefixes[static_cast<int>(kind)] << caption << ": " << text << '\n';
    FErr.flush();
}

void ConsoleInteraction::OpenFile(const QString& path)
{
    FErr << "file written: " << QDir::toNativeSeparators(path) << '\n';
    FErr.flush();
}
