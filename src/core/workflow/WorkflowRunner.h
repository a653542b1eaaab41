#pragma once

#include "Clock.h"
#include "StopToken.h"

#include "link/ScaleCapabilities.h"

#include <QMutex>
#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class Interaction;
class ProgressSink;
class StatusSink;
class TPBusComm;
class Workflow;

// Runs workflows on one worker thread, one at a time. Being busy is the system-busy flag: a
// start while a workflow runs is refused (the caller says "sSystemBusy", or tries again later).
// The link lives on the worker thread, created there before the first run and kept, with the
// capabilities of the scale read last, until the runner is destroyed.
//
// The sinks and the interaction are called on the worker thread; the desktop program's
// implementations pass everything to the windows by queued signals. started is emitted on the
// worker thread; finished arrives through the runner's own thread's event loop. The busy flag is clear when finished is emitted, so a receiver may start the next run.
class WorkflowRunner : public QObject
{
    Q_OBJECT
public:
    static constexpr char BusyMessageKey[] = "sSystemBusy";
    using LinkFactory = std::function<std::unique_ptr<TPBusComm>()>;

    WorkflowRunner(StatusSink& status, ProgressSink& progress, Interaction& interaction, QObject* parent = nullptr);
    // Stops a run in progress, answers a question it waits for with No and waits for its end.
    ~WorkflowRunner() override;

    // How the link is made (on the worker thread); tests put a line model under it.
    void setLinkFactory(LinkFactory factory);
    void setClock(Clock clock);

    // Starts the workflow with the user-stop flag cleared; false when one is running.
    bool start(std::shared_ptr<Workflow> workflow);
    bool isBusy() const { return FBusy.load(); }
    // The user-stop flag, from any thread: the link's wait in progress ends at once and the
    // workflow ends after the current scale.
    void requestStop();
    bool stopRequested() const { return FStop.requested(); }
    // The capabilities of the scale read last, as the last run that ended left them (the
    // defaults before any run); from any thread.
    ScaleCapabilities lastCapabilities() const;

signals:
    void started(const QString& name);
    // ok: the workflow reported success; an exception out of it counts as failure.
    void finished(const QString& name, bool ok);

private:
    void execute(const std::shared_ptr<Workflow>& workflow);

    StatusSink& FStatus;
    ProgressSink& FProgress;
    Interaction& FInteraction;
    LinkFactory FLinkFactory;
    Clock FClock;
    StopToken FStop;
    std::atomic<bool> FBusy { false };
    QThread FThread;
    QObject* FWorker = nullptr; // lives on FThread
    // Worker-thread state.
    std::unique_ptr<TPBusComm> FLink;
    ScaleCapabilities FCapabilities;
    // FCapabilities as the last run left them, for other threads.
    mutable QMutex FLastMutex;
    ScaleCapabilities FLastCapabilities;
};
