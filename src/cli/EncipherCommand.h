#pragma once

#include "Command.h"

// "encipher": reads a password (from the terminal without showing it, or the first line of
// standard input) and prints the form in which the program stores it, the hexadecimal text of
// its cipher bytes, for settings such as "settings --set FTP/Pass=..." on a server without the
// desktop program. A password that ends in a zero byte is refused (exit 2).
class EncipherCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("encipher"); }
    QString description() const override { return QStringLiteral("print the stored form of a password read from the terminal or standard input"); }
    QList<CommandOption> options() const override { return {}; }
    int execute(const CommandLine& line, Console& console) override;
};
