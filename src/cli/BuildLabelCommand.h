#pragma once

#include "Command.h"

// "build-label": LABELD0.USR or LABELD1.USR from a label file.
class BuildLabelCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("build-label"); }
    QString usage() const override
    {
        return QStringLiteral("build-label FILE.SCR --slot 6|7 [--kind LS|LP|LB] [--firmware N] [--label-flag 0|1]\n"
                              "                        write LABELD0.USR (slot 6) or LABELD1.USR (slot 7)");
    }
    int execute(const QStringList& arguments, QTextStream& out, QTextStream& err) override;
};
