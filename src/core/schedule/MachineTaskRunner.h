#pragma once

#include "scalelist/DueMachineQueue.h"
#include "scalelist/TFerrumTask.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class RunHost;
class TMachineList;
class Workflow;

// Runs the transfers of the machines whose tasks came due: each machine in turn from the
// due-machine queue, its PLU download, PLU update and hotkey download one after another on the
// worker thread, each for that machine's scale alone; the result of each (0 done, -1 failed, -2
// no connection) goes into its task. A machine that finds another run busy waits for a later turn;
// one whose next transfer finds another run started meanwhile continues when that run ends.
class MachineTaskRunner : public QObject
{
    Q_OBJECT
public:
    // One transfer of a machine: its run, and its task's result once it has ended.
    struct Transfer {
        std::shared_ptr<Workflow> run;
        std::function<qint32()> result;
    };
    using TransferFactory = std::function<Transfer(TFerrumTask::Kind kind, const QByteArray& address)>;

    MachineTaskRunner(RunHost& runs, TMachineList& machines, TransferFactory make, QObject* parent = nullptr);

    DueMachineQueue& queue() { return FQueue; }

private:
    void start(const std::shared_ptr<TFerrumMachine>& machine, const QList<TFerrumTask::Kind>& transfers);
    void startNext();
    void runEnded();

    RunHost& FRuns;
    TransferFactory FMake;
    DueMachineQueue FQueue;
    std::shared_ptr<TFerrumMachine> FMachine;
    QList<TFerrumTask::Kind> FTransfers;
    TFerrumTask::Kind FRunning = TFerrumTask::PluDownload;
    std::function<qint32()> FResult;
    bool FWaitingForRunner = false; // a transfer found another run started and waits for its end
};
