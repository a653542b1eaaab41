#pragma once

#include "Command.h"

// "broadcast --list FILE.L32 --scale-type 1024|5120 [files and image options] [--yes|--no]":
// "Broadcast data" to the selected rows of a scale list file over the serial line. PLU data goes
// when --plu-file names a file (else the first selected row's PLU file, when it has one), a label
// when its file is given, the other images when flagged. The progress texts are printed as the
// run goes and the path of BROADCST.LOG at the end. --max-passes N ends the run after N passes
// without asking again (for runs that answer --yes and must end). Exit status 0 when every
// listed scale received everything.
class BroadcastCommand : public RunCommand
{
public:
    QString name() const override { return QStringLiteral("broadcast"); }
    QString description() const override
    {
        return QStringLiteral("send images to the selected scales at once over the serial line (Broadcast data)");
    }

protected:
    QList<CommandOption> runOptions() const override;
    int executeRun(const CommandLine& line, const RunChoices& choices, Console& console) override;
};
