#pragma once

#include "Command.h"

// "download --list FILE.L32 [image options] [--yes|--no]": "Download data" over the selected rows
// of a scale list file. Without image options the choice remembered in SYSTEM.CFG
// [ChoiceDownLoad] is sent; with any, exactly the options given. Options the installation turns
// off (a double-byte font outside Chinese installations) are named and left out; a run that
// would send nothing is refused. The status text is printed line by line as the run goes; every
// selected row's mark goes to the error stream.
class DownloadCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("download"); }
    QString description() const override { return QStringLiteral("send images to the selected scales (Download data)"); }
    QList<CommandOption> options() const override;
    int execute(const CommandLine& line, Console& console) override;
};
