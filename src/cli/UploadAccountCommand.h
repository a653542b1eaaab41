#pragma once

#include "Command.h"

// "upload-account --list FILE.L32 [--sessions N]": the sales of every selected scale of the list
// are read, stored in DB/TESSRA.db and written to salelist.txt and salelist.xls in the work
// folder; each scale is cleared only after its sales are stored. Scales served at once store
// their sales through the one sales writer, and each scale's lines stay one block in the account
// files. Exit status 0 when every selected scale ended "O".
class UploadAccountCommand : public RunCommand
{
public:
    QString name() const override { return QStringLiteral("upload-account"); }
    QString description() const override
    {
        return QStringLiteral("collect the sales of the selected scales into the sales database and the account files");
    }

protected:
    QList<CommandOption> runOptions() const override;
    int executeRun(const CommandLine& line, const RunChoices& choices, Console& console) override;
};

// "update-and-upload --list FILE.L32 [--sessions N]": "Update PLU && upload account": the
// upload, then the exchange with the shop server when it is on, then each selected scale's PLU
// update, in one run. Exit status 0 only when every selected scale ended "O" in both its upload
// and its update (and the exchange, when on, succeeded).
class UpdateAndUploadCommand : public RunCommand
{
public:
    QString name() const override { return QStringLiteral("update-and-upload"); }
    QString description() const override
    {
        return QStringLiteral("upload the accounts, exchange with the shop server, then update the PLUs (Update PLU && upload account)");
    }

protected:
    QList<CommandOption> runOptions() const override;
    int executeRun(const CommandLine& line, const RunChoices& choices, Console& console) override;
};
