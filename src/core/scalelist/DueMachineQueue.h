#pragma once

#include "TFerrumMachine.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <deque>
#include <memory>

// Machines whose tasks came due, handled one after the other: a 500 ms timer runs while the
// queue holds machines; on each tick, when no machine is being handled, the first one is taken,
// its Running flag set, and startMachine asks for the transfers of its enabled PLU download,
// PLU update and hotkey tasks. Whoever runs them reports back with Finished (the machine leaves
// the queue) or Deferred (it is tried again on a later tick, for example while another
// transfer keeps the system busy).
//
// A machine already waiting is not queued twice. A machine that comes due again while it is
// being handled is queued again, so its new tasks run after the current ones.
class DueMachineQueue : public QObject
{
    Q_OBJECT
public:
    using Machine = std::shared_ptr<TFerrumMachine>;
    static constexpr int TickInterval = 500;

    explicit DueMachineQueue(QObject* parent = nullptr);

    void Append(const Machine& machine);
    void Tick();
    void Finished(const Machine& machine);
    void Deferred(const Machine& machine);

    int size() const { return static_cast<int>(FQueue.size()); }
    bool timerActive() const { return FTimer.isActive(); }
    Machine current() const { return FCurrent.lock(); }

    // The transfers a machine's enabled tasks ask for, in the order they run.
    static QList<TFerrumTask::Kind> transfersOf(const TFerrumMachine& machine);

signals:
    void startMachine(const std::shared_ptr<TFerrumMachine>& machine, const QList<TFerrumTask::Kind>& transfers);

private:
    void dropExpired();

    // Machines are owned by the machine list; one that a reload has freed is dropped.
    std::deque<std::weak_ptr<TFerrumMachine>> FQueue;
    std::weak_ptr<TFerrumMachine> FCurrent;
    bool FHandling = false;
    QTimer FTimer;
};
