#pragma once

#include "Command.h"

// "lang KEY": the text of a [Strings] key of the language file.
class LangCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("lang"); }
    QString usage() const override { return QStringLiteral("lang KEY              print the language text of KEY"); }
    int execute(const QStringList& arguments, QTextStream& out, QTextStream& err) override;
};
