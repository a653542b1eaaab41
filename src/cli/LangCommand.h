#pragma once

#include "Command.h"

// "lang KEY": the text of a language key in the installation's language.
class LangCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("lang"); }
    QString description() const override { return QStringLiteral("print the text of a language key"); }
    QList<CommandOption> options() const override { return {}; }
    QList<CommandArgument> arguments() const override { return { { QStringLiteral("KEY") } }; }
    int execute(const CommandLine& line, Console& console) override;
};
