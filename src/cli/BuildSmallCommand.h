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

// "build-logo PICTURE [--mode 0|1|2]": Logo.hex in the home folder from a picture (BMP, PNG,
// JPEG), by default in mode 1 (rows, as No Limit scales take it); prints its path.
class BuildLogoCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("build-logo"); }
    QString description() const override { return QStringLiteral("build Logo.hex from a picture"); }
    QList<CommandOption> options() const override;
    QList<CommandArgument> arguments() const override { return { { QStringLiteral("PICTURE"), true } }; }
    int execute(const CommandLine& line, Console& console) override;
};
