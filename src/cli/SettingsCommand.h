#pragma once

#include "Command.h"

// "settings": the effective settings, one "Section/Key=value" per line.
// "settings --set Section/Key=value ...": changes those keys of SYSTEM.CFG the way the program
// writes a key (the first occurrence's value in place, a missing key at the end of its section,
// every other line kept), for setting up an installation without the desktop program.
class SettingsCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("settings"); }
    QString description() const override
    {
        return QStringLiteral("print the effective SYSTEM.CFG settings, or change keys with --set");
    }
    QList<CommandOption> options() const override;
    int execute(const CommandLine& line, Console& console) override;
};
