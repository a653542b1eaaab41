#pragma once

#include "Command.h"

// "build-function": FUNCTION.USR from the function settings of SYSTEM.CFG.
class BuildFunctionCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("build-function"); }
    QString usage() const override
    {
        return QStringLiteral("build-function [--section NAME] [--factory]\n"
                              "                        build FUNCTION.USR from a scale's section (default: [Default])");
    }
    int execute(const QStringList& arguments, QTextStream& out, QTextStream& err) override;
};

// "read-function": applies a 256-byte function block file as one read from a scale.
class ReadFunctionCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("read-function"); }
    QString usage() const override
    {
        return QStringLiteral("read-function FILE    write a 256-byte function block to [Default] and [Set BarCode]");
    }
    int execute(const QStringList& arguments, QTextStream& out, QTextStream& err) override;
};
