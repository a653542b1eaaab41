#pragma once

#include "Command.h"

// "settings": the effective settings, one "Section/Key=value" per line.
class SettingsCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("settings"); }
    QString usage() const override { return QStringLiteral("settings              print the effective SYSTEM.CFG settings"); }
    int execute(const QStringList& arguments, QTextStream& out, QTextStream& err) override;
};
