#pragma once

#include "Command.h"

// "build-function": FUNCTION.USR from the function settings of SYSTEM.CFG.
class BuildFunctionCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("build-function"); }
    QString description() const override
    {
        return QStringLiteral("build FUNCTION.USR from a scale's section of SYSTEM.CFG (default: [Default])");
    }
    QList<CommandOption> options() const override;
    int execute(const CommandLine& line, Console& console) override;
};

// "read-function FILE": applies a 256-byte function block file as one read from a scale.
class ReadFunctionCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("read-function"); }
    QString description() const override { return QStringLiteral("write a 256-byte function block to [Default] and [Set BarCode]"); }
    QList<CommandOption> options() const override { return {}; }
    QList<CommandArgument> arguments() const override { return { { QStringLiteral("FILE"), true } }; }
    int execute(const CommandLine& line, Console& console) override;
};
