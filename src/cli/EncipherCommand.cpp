/*
 * Reads one password line from standard input, with echo off when the input is a terminal, and
 * prints its stored form from PasswordCipher on the report stream. Exit Usage comes when there is
 * no input or when storedForm refuses the password.
 */
#include "EncipherCommand.h"

#include "config/CodePage.h"
#include "config/PasswordCipher.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

// One line of standard input without its line end; on a terminal the typing is not shown.
std::optional<QByteArray> readPassword(QTextStream& prompt)
{
    const bool terminal = isatty(STDIN_FILENO) != 0;
    termios saved {};
    if (terminal) {
        prompt << "Password: " << Qt::flush;
        // The settings saved here are restored after reading, so the terminal echoes again
        // whatever was typed.
        tcgetattr(STDIN_FILENO, &saved);
        termios hidden = saved;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    std::string line;
    int c = 0;
    bool any = false;
    // Reads bytes up to the first line feed. any is set by any byte at all, so an empty line still
    // counts as a password while input that ends at once gives nothing.
    while ((c = std::fgetc(stdin)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line.push_back(static_cast<char>(c));
    }
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        prompt << '\n' << Qt::flush;
    }
    if (!any)
        return std::nullopt;
    // A carriage return left by a CRLF line end is dropped.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // Typed in the terminal's encoding; kept, as every text of the program, in its code page.
    return CodePage::fromText(QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size())));
}

} // namespace

int EncipherCommand::execute(const CommandLine&, Console& console)
{
    // The prompt goes to err, so the report stream carries only the stored form.
    const std::optional<QByteArray> password = readPassword(console.err);
    if (!password) {
        console.err << "tessra-cli encipher: no password on standard input\n";
        return ExitCode::Usage;
    }
    QString error;
    const std::optional<QByteArray> stored = PasswordCipher::storedForm(*password, &error);
    if (!stored) {
        console.err << "tessra-cli encipher: " << error << '\n';
        return ExitCode::Usage;
    }
    console.report << QString::fromLatin1(*stored) << '\n';
    return ExitCode::Done;
}
