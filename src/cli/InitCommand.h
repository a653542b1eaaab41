#pragma once

#include "Command.h"

// "init": makes the home folder given by --home when it does not exist and prepares it as the
// desktop program's first start does (SYSTEM.CFG with the defaults, the language file), then
// prints where the files are. The one command, with "demo", that accepts a home not there yet.
class InitCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("init"); }
    QString description() const override { return QStringLiteral("make and prepare the home folder (SYSTEM.CFG, language file)"); }
    QList<CommandOption> options() const override { return {}; }
    bool createsHome() const override { return true; }
    int execute(const CommandLine& line, Console& console) override;
};
