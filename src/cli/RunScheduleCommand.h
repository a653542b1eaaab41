#pragma once

#include "Command.h"

// "run-schedule [--list FILE.L32]": the headless service. It runs the scheduled jobs, the
// machine task timer and the trace-code timer of the program folder without a window, as the
// desktop program would, until SIGTERM or Ctrl+C; only one program per folder does that work.
class RunScheduleCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("run-schedule"); }
    QString description() const override
    {
        return QStringLiteral("run the scheduled jobs, machine tasks and trace codes without a window, until stopped (a service)");
    }
    QList<CommandOption> options() const override;
    int execute(const CommandLine& line, Console& console) override;
};
