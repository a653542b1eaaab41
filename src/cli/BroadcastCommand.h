#pragma once

#include "Command.h"

// "broadcast --list FILE.L32 --scale-type 1024|5120 [files and image options] [--yes|--no]":
// "Broadcast data" to the selected rows of a scale list file over the serial line. PLU data goes
// when --plu-file names a file (else the first selected row's PLU file, when it has one), a label
// when its file is given, the other images when flagged. The progress texts are printed as the
// run goes and the path of BROADCST.LOG at the end. --max-passes N ends the run after N passes
// without asking again (for runs that answer --yes and must end). Exit status 0 when every listed scale
// received everything, 1 otherwise, 2 for a wrong command line, a missing file or a list file
// that is refused.
class BroadcastCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("broadcast"); }
    QString usage() const override
    {
        return QStringLiteral("broadcast --list FILE.L32 --scale-type 1024|5120 [--plu-file F] [--label-d0-file F] [--label-d1-file F] "
                              "[--function] [--single-font] [--double-font] [--clear-account] [--units] [--max-passes N] [--yes|--no]   "
                              "send images to the selected scales at once over the serial line");
    }
    int execute(const QStringList& arguments, QTextStream& out, QTextStream& err) override;
};
