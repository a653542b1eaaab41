#pragma once

#include "Command.h"

// "build-plu FILE [options]": converts a PLU file as the download does and writes PLU.USR, MES.USR
// and the other images of the PLU pass into the program folder.
class BuildPluCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("build-plu"); }
    QString usage() const override
    {
        return QStringLiteral("build-plu FILE [--class 1024|5120|nolimit] [--kind LS|LP|LB] [--message-class 0..3]\n"
                              "                        [--message-count N] [--name-width N] [--font-type N]\n"
                              "                        build PLU.USR, MES.USR and the images of the PLU pass");
    }
    int execute(const QStringList& arguments, QTextStream& out, QTextStream& err) override;
};
