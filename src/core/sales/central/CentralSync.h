#pragma once

#include "CentralSettings.h"

#include <QString>

#include <functional>

class SalesWriter;

// What a sync came to.
struct CentralSyncResult {
    bool reached = false; // every batch was sent and confirmed
    qint64 sent = 0; // rows the central store confirmed in this sync
    qint64 waiting = 0; // rows still to be sent afterwards
    QString error; // why the sync stopped, when it did
};

// Sends the rows the central store has not confirmed, oldest first, in batches of one
// transaction each. The local database is read and marked through the program's one sales
// writer; the next batch is read there while this one travels. Each batch goes straight into the
// central table with COPY; when the store has some of its rows already (it committed the batch
// and the program died before it noted so) the batch goes through a temporary table and
// "on conflict do nothing" instead, so each sale is stored once.
//
// A server that cannot be reached or fails leaves the rest waiting; nothing is lost and the next
// sync starts where this one stopped. Runs on the caller's thread; never throws.
class CentralSync
{
public:
    static constexpr qint64 DefaultBatchRows = 20000;

    CentralSync(CentralSettings settings, SalesWriter& writer);

    void setBatchRows(qint64 rows) { FBatchRows = rows; }
    // Told the rows confirmed so far after each batch.
    void setProgress(std::function<void(qint64 sent)> progress) { FProgress = std::move(progress); }
    // Asked before each batch; true ends the sync there (the rest waits, error is stopMessage).
    void setStop(std::function<bool()> stop, QString stopMessage)
    {
        FStop = std::move(stop);
        FStopMessage = std::move(stopMessage);
    }

    CentralSyncResult run();

private:
    CentralSettings FSettings;
    SalesWriter& FWriter;
    qint64 FBatchRows = DefaultBatchRows;
    std::function<void(qint64)> FProgress;
    std::function<bool()> FStop;
    QString FStopMessage;
};
