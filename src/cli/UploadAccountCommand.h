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
