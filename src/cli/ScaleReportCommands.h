#pragma once

#include "Command.h"

// "operator-report --list FILE.L32 [--sessions N]": the sale records of every selected scale are
// read without clearing them and summed per sale date and clerk into OperatorReport.txt in the
// program folder, whose path is printed when the run wrote it. Exit status 0 when every selected
// scale ended "O" (its records are then in the file).
class OperatorReportCommand : public RunCommand
{
public:
    QString name() const override { return QStringLiteral("operator-report"); }
    QString description() const override
    {
        return QStringLiteral("sum the sales of the selected scales per day and clerk into OperatorReport.txt");
    }

protected:
    QList<CommandOption> runOptions() const override;
    int executeRun(const CommandLine& line, const RunChoices& choices, Console& console) override;
};

// "security-log --list FILE.L32 [--sessions N]": the lock and password events of every selected
// scale, one line each in the scale's block of the status text (and the day's log).
class SecurityLogCommand : public RunCommand
{
public:
    QString name() const override { return QStringLiteral("security-log"); }
    QString description() const override { return QStringLiteral("show the lock and password events of the selected scales"); }

protected:
    QList<CommandOption> runOptions() const override;
    int executeRun(const CommandLine& line, const RunChoices& choices, Console& console) override;
};
