#pragma once

#include "Command.h"

// "build-small clearact|units [--class ...]": writes CLEARACT.USR or UNITS.USR into the program folder.
class BuildSmallCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("build-small"); }
    QString usage() const override
    {
        return QStringLiteral("build-small clearact|units [--class 1024|5120|nolimit]\n"
                              "                        write CLEARACT.USR or UNITS.USR");
    }
    int execute(const QStringList& arguments, QTextStream& out, QTextStream& err) override;
};
