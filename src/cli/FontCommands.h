#pragma once

#include "Command.h"

// "build-fonts": renders the font files of the font table into the program folder.
class BuildFontsCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("build-fonts"); }
    QString description() const override { return QStringLiteral("render the fonts of the font table (0 to 8) that do not exist yet"); }
    QList<CommandOption> options() const override;
    int execute(const CommandLine& line, Console& console) override;
};

// "build-lfzk": writes LFZK.FNT from the LFZK list.
class BuildLfzkCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("build-lfzk"); }
    QString description() const override
    {
        return QStringLiteral("write LFZK.FNT from LFZK.DAT (the first 1500 characters for a 1024-PLU scale)");
    }
    QList<CommandOption> options() const override;
    int execute(const CommandLine& line, Console& console) override;
};

// "lfzk-code": the LFZK numbers of the characters of a text.
class LfzkCodeCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("lfzk-code"); }
    QString description() const override { return QStringLiteral("print each character of TEXT with its LFZK number"); }
    QList<CommandOption> options() const override { return {}; }
    QList<CommandArgument> arguments() const override { return { { QStringLiteral("TEXT") } }; }
    int execute(const CommandLine& line, Console& console) override;
};
