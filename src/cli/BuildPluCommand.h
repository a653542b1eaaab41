#pragma once

#include "Command.h"

// "build-plu FILE [options]": converts a PLU file as the download does and writes PLU.USR, MES.USR
// and the other images of the PLU pass into the program folder.
class BuildPluCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("build-plu"); }
    QString description() const override { return QStringLiteral("build PLU.USR, MES.USR and the images of the PLU pass"); }
    QList<CommandOption> options() const override;
    QList<CommandArgument> arguments() const override { return { { QStringLiteral("FILE"), true } }; }
    int execute(const CommandLine& line, Console& console) override;
};
