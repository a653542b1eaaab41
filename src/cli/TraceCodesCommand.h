#pragma once

#include "Command.h"

// "trace-codes --list FILE.L32 [--sessions N]": one trace-code tick without the desktop program:
// today's files of the trace-code folder (ParamCfg.dat [set] "TraceCodeDir") go into the
// messages of the list's selected scales, and every scale with new messages is sent them. The
// scales' lines are printed as every run prints them, then each file merged and the mark of each
// scale sent to.
//
// Exit status: 0 when every file was merged and every scale sent to ended "O", and also when
// there was nothing new to send (a tick with no new trace codes is the normal case for a job run
// every few minutes); 1 when a file could not be merged, the table could not be kept or a scale
// failed; 2 for no trace-code folder set, a folder that is not there, an unreadable list or a
// list with no selected scale that has an address and a PLU file.
class TraceCodesCommand : public RunCommand
{
public:
    QString name() const override { return QStringLiteral("trace-codes"); }
    QString description() const override { return QStringLiteral("merge today's trace codes and send the new messages (one trace-code tick)"); }

protected:
    QList<CommandOption> runOptions() const override;
    int executeRun(const CommandLine& line, const RunChoices& choices, Console& console) override;
};
