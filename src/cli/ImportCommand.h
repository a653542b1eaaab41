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
    QString description() const override { return QStringLiteral("check a foreign PLU text file and convert it into PLU lines"); }
    QList<CommandOption> options() const override;
    QList<CommandArgument> arguments() const override { return { { QStringLiteral("FILE"), true } }; }
    int execute(const CommandLine& line, Console& console) override;
};
