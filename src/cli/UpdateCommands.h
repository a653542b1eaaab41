#pragma once

#include "Command.h"

// "download-plu --list FILE.L32": "Download PLU" over the selected rows of a scale list file.
class DownloadPluCommand : public RunCommand
{
public:
    QString name() const override { return QStringLiteral("download-plu"); }
    QString description() const override { return QStringLiteral("send each selected scale its complete PLU data (Download PLU)"); }

protected:
    QList<CommandOption> runOptions() const override;
    int executeRun(const CommandLine& line, const RunChoices& choices, Console& console) override;
};

// "update-plu --list FILE.L32 [--auto]": "Update PLU"; --auto sends "autowri.txm" of the work
// folder to every selected scale (the automatic mode of the file watch).
class UpdatePluCommand : public RunCommand
{
public:
    QString name() const override { return QStringLiteral("update-plu"); }
    QString description() const override { return QStringLiteral("send each selected scale the PLUs of its update file (Update PLU)"); }

protected:
    QList<CommandOption> runOptions() const override;
    int executeRun(const CommandLine& line, const RunChoices& choices, Console& console) override;
};

// "update-price --list FILE.L32": "Update price".
class UpdatePriceCommand : public RunCommand
{
public:
    QString name() const override { return QStringLiteral("update-price"); }
    QString description() const override { return QStringLiteral("send each selected scale the prices of its update file (Update price)"); }

protected:
    QList<CommandOption> runOptions() const override;
    int executeRun(const CommandLine& line, const RunChoices& choices, Console& console) override;
};
