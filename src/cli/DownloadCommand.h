#pragma once

#include "Command.h"

// "download --list FILE.L32 [image options] [--yes|--no]": "Download data" over the selected rows
// of a scale list file. Without image options the choice remembered in SYSTEM.CFG
// [ChoiceDownLoad] is sent; with any, exactly the options given. The status text is printed line
// by line as the run goes; every selected row's mark goes to the error stream. Exit status 0
// when every selected scale ended "O", 1 otherwise, 2 for a wrong command line or a list file
// that is refused.
class DownloadCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("download"); }
    QString usage() const override
    {
        return QStringLiteral("download --list FILE.L32 [--plu] [--label-d0] [--label-d1] [--function] [--single-font] [--double-font] "
                              "[--clear-account] [--units] [--input-method] [--yes|--no]   send images to the selected scales");
    }
    int execute(const QStringList& arguments, QTextStream& out, QTextStream& err) override;
};
