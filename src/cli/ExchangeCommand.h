#pragma once

#include "Command.h"

// "exchange --once": one TCP/IP exchange with the shop server of SYSTEM.CFG [TCPIP], headless:
// the PLU records go into the work directory's "NN.TXU" files, the sales the server has not
// acknowledged are sent. Exit 0 when the exchange was done, 1 when it failed, 2 when [TCPIP]
// UseTCPIP is off, 130 when stopped by Ctrl+C.
class ExchangeCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("exchange"); }
    QString description() const override { return QStringLiteral("exchange PLUs and sales with the shop server once ([TCPIP])"); }
    QList<CommandOption> options() const override;
    int execute(const CommandLine& line, Console& console) override;
};
