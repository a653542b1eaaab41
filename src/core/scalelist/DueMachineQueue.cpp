/*
 * Keeps a queue of weak machine pointers in which the front entry is the machine being handled
 * while FHandling is set. Append adds waiting entries, Tick takes the front and emits
 * startMachine, and Finished or Deferred ends the handling. Entries whose machine was freed are
 * pruned on every tick.
 */
#include "DueMachineQueue.h"

#include <algorithm>

DueMachineQueue::DueMachineQueue(QObject* parent)
    : QObject(parent)
{
    FTimer.setInterval(TickInterval);
    connect(&FTimer, &QTimer::timeout, this, &DueMachineQueue::Tick);
}

QList<TFerrumTask::Kind> DueMachineQueue::transfersOf(const TFerrumMachine& machine)
{
    QList<TFerrumTask::Kind> transfers;
    for (TFerrumTask::Kind kind : { TFerrumTask::PluDownload, TFerrumTask::PluUpdate, TFerrumTask::HotkeyDownload }) {
        if (machine.Task(kind).Enabled == 1)
            transfers.append(kind);
    }
    return transfers;
}

void DueMachineQueue::Append(const Machine& machine)
{
    if (!machine)
        return;
    // The front is skipped while handling because it is the current machine, which may be queued
    // again.
    const auto firstWaiting = FHandling ? std::next(FQueue.begin()) : FQueue.begin();
    const bool waiting = std::any_of(firstWaiting, FQueue.end(), [&](const auto& entry) { return entry.lock() == machine; });
    if (!waiting)
        FQueue.push_back(machine);
    if (!FTimer.isActive())
        FTimer.start();
}

void DueMachineQueue::dropExpired()
{
    // A freed current machine counts as finished, so the queue does not wait for a report that
    // cannot come.
    if (FHandling && FCurrent.expired()) {
        FHandling = false;
        FQueue.pop_front();
    }
    const auto keep = FHandling ? std::next(FQueue.begin()) : FQueue.begin();
    FQueue.erase(std::remove_if(keep, FQueue.end(), [](const auto& entry) { return entry.expired(); }), FQueue.end());
}

void DueMachineQueue::Tick()
{
    dropExpired();
    if (FHandling)
        return;
    if (FQueue.empty()) {
        FTimer.stop();
        return;
    }
    // Never expired here: dropExpired has just removed freed entries from the front onwards.
    const Machine machine = FQueue.front().lock();
    machine->Running = true;
    FCurrent = machine;
    FHandling = true;
    const QList<TFerrumTask::Kind> transfers = transfersOf(*machine);
    // A machine with no enabled transfers is finished at once, without a signal.
    if (transfers.isEmpty()) {
        Finished(machine);
        return;
    }
    emit startMachine(machine, transfers);
}

void DueMachineQueue::Finished(const Machine& machine)
{
    if (!FHandling || FCurrent.lock() != machine)
        return;
    FHandling = false;
    FCurrent.reset();
    FQueue.pop_front();
}

void DueMachineQueue::Deferred(const Machine& machine)
{
    // A report for any machine other than the current one is ignored.
    if (!FHandling || FCurrent.lock() != machine)
        return;
    FHandling = false;
    FCurrent.reset();
    // The machine stays at the front, so the next tick starts it again.
    machine->Running = false;
}
