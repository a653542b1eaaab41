#pragma once

#include "Command.h"

// "upload-account --list FILE.L32": the sales of every selected scale of the list are read,
// stored in DB/TESSRA.db and written to salelist.txt and salelist.xls in the work folder; each
// scale is cleared only after its sales are stored. Exit status 0 when every selected scale ended
// "O".
class UploadAccountCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("upload-account"); }
    QString description() const override
    {
        return QStringLiteral("collect the sales of the selected scales into the sales database and the account files");
    }
    QList<CommandOption> options() const override;
    int execute(const CommandLine& line, Console& console) override;
};
