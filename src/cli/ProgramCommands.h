#pragma once

#include "Command.h"

// "update-program --list FILE.L32 FIRMWARE [--sessions N]": the program file is written into
// every selected scale of the list (update mode, pages 32 on, update mode left). A program file
// that is missing, unreadable or empty exits 2 before any scale is touched. Exit status 0 when
// every selected scale ended "O".
class UpdateProgramCommand : public RunCommand
{
public:
    QString name() const override { return QStringLiteral("update-program"); }
    QString description() const override { return QStringLiteral("write a new program (firmware) into the selected scales"); }
    QList<CommandArgument> arguments() const override;

protected:
    QList<CommandOption> runOptions() const override;
    int executeRun(const CommandLine& line, const RunChoices& choices, Console& console) override;
};

// "factory --list FILE.L32 [--sessions N]": the factory parameters of the home's facconfig.ini
// and, when it names one, its program file go to every selected scale ("Download data" with its
// factory option alone). Exit status 0 when every selected scale ended "O".
class FactoryCommand : public RunCommand
{
public:
    QString name() const override { return QStringLiteral("factory"); }
    QString description() const override
    {
        return QStringLiteral("write the factory parameters of facconfig.ini (and its program file) into the selected scales");
    }

protected:
    QList<CommandOption> runOptions() const override;
    int executeRun(const CommandLine& line, const RunChoices& choices, Console& console) override;
};
