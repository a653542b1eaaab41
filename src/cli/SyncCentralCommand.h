#pragma once

#include "Command.h"

// "sync-central": sends the sales the central store of SYSTEM.CFG [Central] has not confirmed.
// Exit 0 when every sale is there, 1 when the store could not be reached or failed (the rest
// waits for the next sync), 2 when no central store is set.
class SyncCentralCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("sync-central"); }
    QString description() const override { return QStringLiteral("send the sales the central store ([Central]) has not confirmed"); }
    QList<CommandOption> options() const override { return {}; }
    int execute(const CommandLine& line, Console& console) override;
};
