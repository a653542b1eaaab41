#pragma once

#include "Command.h"

// "build-label FILE --slot 6|7 [options]": LABELD0.USR (slot 6) or LABELD1.USR (slot 7) from a
// label file.
class BuildLabelCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("build-label"); }
    QString description() const override { return QStringLiteral("build LABELD0.USR (--slot 6) or LABELD1.USR (--slot 7) from a label file"); }
    QList<CommandOption> options() const override;
    QList<CommandArgument> arguments() const override { return { { QStringLiteral("FILE.SCR"), true } }; }
    int execute(const CommandLine& line, Console& console) override;
};
