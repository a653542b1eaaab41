#pragma once

#include "Command.h"

// "ping ADDRESS": connects to one scale (over UDP for an IP address, else over the configured
// serial port with the address as serial number), reads its capabilities and firmware number,
// disconnects and prints what it learnt. Exit status 0 only when every step succeeded.
class PingCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("ping"); }
    QString description() const override { return QStringLiteral("connect to a scale, read its capabilities and firmware"); }
    QList<CommandOption> options() const override { return {}; }
    QList<CommandArgument> arguments() const override { return { { QStringLiteral("ADDRESS") } }; }
    int execute(const CommandLine& line, Console& console) override;
};
