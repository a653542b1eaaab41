#pragma once

#include "Command.h"

// "build-update-plu FILE --class ... [--kind ...]": builds the PLU update image of an update file
// as an update run builds it (a scale that holds no user font yet) and writes PLU.USR into the
// program folder. Nothing is merged or sent.
class BuildUpdatePluCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("build-update-plu"); }
    QString description() const override { return QStringLiteral("build the PLU update image (PLU.USR) of an update file"); }
    QList<CommandOption> options() const override;
    QList<CommandArgument> arguments() const override { return { { QStringLiteral("FILE"), true } }; }
    int execute(const CommandLine& line, Console& console) override;
};

// "build-update-price FILE --class ...": builds the price update image of a price file and writes
// PLU.USR into the program folder. Nothing is merged or sent.
class BuildUpdatePriceCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("build-update-price"); }
    QString description() const override { return QStringLiteral("build the price update image (PLU.USR) of a price file"); }
    QList<CommandOption> options() const override;
    QList<CommandArgument> arguments() const override { return { { QStringLiteral("FILE"), true } }; }
    int execute(const CommandLine& line, Console& console) override;
};
