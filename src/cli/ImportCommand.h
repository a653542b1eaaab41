#pragma once

#include "Command.h"

// "import FILE [--check] [--output NAME]": checks a foreign PLU text file with the import settings
// of SYSTEM.CFG [ImportPluSet] and converts it into ".TXP" lines, written as NAME in the work
// folder ("updatefile.txm" unless given). A line that fails the check is told with its number
// and value (exit 1); --check only checks.
class ImportCommand : public Command
{
public:
    static constexpr char DefaultOutput[] = "updatefile.txm";

    QString name() const override { return QStringLiteral("import"); }
    QString usage() const override
    {
        return QStringLiteral("import FILE [--check] [--output NAME]\n"
                              "                        check a foreign PLU text file and convert it into PLU lines");
    }
    int execute(const QStringList& arguments, QTextStream& out, QTextStream& err) override;
};
