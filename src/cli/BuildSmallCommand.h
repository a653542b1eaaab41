#pragma once

#include "Command.h"

// "build-small clearact|units [options]": CLEARACT.USR or UNITS.USR into the program folder.
class BuildSmallCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("build-small"); }
    QString description() const override { return QStringLiteral("build CLEARACT.USR (clearact) or UNITS.USR (units)"); }
    QList<CommandOption> options() const override;
    QList<CommandArgument> arguments() const override { return { { QStringLiteral("clearact|units") } }; }
    int execute(const CommandLine& line, Console& console) override;
};
