#include "MachineTaskRunner.h"

#include "RunHost.h"

#include "scalelist/TMachineList.h"
#include "workflow/WorkflowRunner.h"

#include <QTimer>

MachineTaskRunner::MachineTaskRunner(RunHost& runs, TMachineList& machines, TransferFactory make, QObject* parent)
    : QObject(parent)
    , FRuns(runs)
    , FMake(std::move(make))
{
    connect(&machines, &TMachineList::machineDue, &FQueue, &DueMachineQueue::Append);
    connect(&FQueue, &DueMachineQueue::startMachine, this, &MachineTaskRunner::start);
    connect(&FRuns.runner(), &WorkflowRunner::finished, this, &MachineTaskRunner::runEnded);
}

void MachineTaskRunner::start(const std::shared_ptr<TFerrumMachine>& machine, const QList<TFerrumTask::Kind>& transfers)
{
    if (FRuns.runner().isBusy()) {
        FQueue.Deferred(machine);
        return;
    }
    FMachine = machine;
    FTransfers = transfers;
    startNext();
}

void MachineTaskRunner::startNext()
{
    while (FMachine && !FTransfers.isEmpty()) {
        FRunning = FTransfers.takeFirst();
        Transfer transfer = FMake(FRunning, FMachine->Columns.address());
        if (!transfer.run)
            continue;
        if (FRuns.startStatusRun(transfer.run)) {
            FResult = std::move(transfer.result);
            return;
        }
        if (FRuns.runner().isBusy()) {
            // Another run began between two transfers: this one and the rest wait for its end.
            FTransfers.prepend(FRunning);
            FWaitingForRunner = true;
            return;
        }
        // It could not start at all (the service is ending): the task must not keep the result of
        // an earlier run as if it had run.
        FMachine->Task(FRunning).Result = TFerrumTask::ResultFailed;
    }
    if (FMachine)
        FQueue.Finished(std::exchange(FMachine, nullptr));
}

void MachineTaskRunner::runEnded()
{
    if (FMachine && std::exchange(FWaitingForRunner, false)) {
        QTimer::singleShot(0, this, &MachineTaskRunner::startNext);
        return;
    }
    if (!FMachine || !FResult)
        return;
    FMachine->Task(FRunning).Result = std::exchange(FResult, nullptr)();
    // The next transfer starts once the runner has let go of the one that ended.
    QTimer::singleShot(0, this, &MachineTaskRunner::startNext);
}
