#pragma once

#include "Command.h"

// "download --list FILE.L32 [image options] [--yes|--no] [--sessions N]": "Download data" over the selected rows
// of a scale list file. Without image options the choice remembered in SYSTEM.CFG
// [ChoiceDownLoad] is sent; with any, exactly the options given. Options the installation turns
// off (a double-byte font outside Chinese installations) are named and left out; a run that
// would send nothing is refused. The status text is printed as the run goes, each scale's lines
// whole when the scale is done; every selected row's mark goes to the error stream.
class DownloadCommand : public RunCommand
{
public:
    QString name() const override { return QStringLiteral("download"); }
    QString description() const override { return QStringLiteral("send images to the selected scales (Download data)"); }

protected:
    QList<CommandOption> runOptions() const override;
    int executeRun(const CommandLine& line, const RunChoices& choices, Console& console) override;
};
