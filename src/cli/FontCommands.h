#pragma once

#include "Command.h"

// "build-fonts": renders the font files of the font table into the program folder.
class BuildFontsCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("build-fonts"); }
    QString usage() const override
    {
        return QStringLiteral("build-fonts [--from N] [--to N] [--font-type N]\n"
                              "                        render fonts N of the font table (0 to 8) that do not exist yet");
    }
    int execute(const QStringList& arguments, QTextStream& out, QTextStream& err) override;
};

// "build-lfzk": writes LFZK.FNT from the LFZK list.
class BuildLfzkCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("build-lfzk"); }
    QString usage() const override
    {
        return QStringLiteral("build-lfzk [--class 1024|5120]\n"
                              "                        write LFZK.FNT (the first 1500 characters for a 1024-PLU scale)");
    }
    int execute(const QStringList& arguments, QTextStream& out, QTextStream& err) override;
};

// "lfzk-code": the LFZK numbers of the characters of a text.
class LfzkCodeCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("lfzk-code"); }
    QString usage() const override { return QStringLiteral("lfzk-code TEXT         print each character of TEXT with its LFZK number"); }
    int execute(const QStringList& arguments, QTextStream& out, QTextStream& err) override;
};
