#pragma once

#include "Clock.h"
#include "StopToken.h"

#include "link/ScaleCapabilities.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class Interaction;
class ProgressSink;
class StatusSink;
class TPBusComm;
class Workflow;
struct RunSettings;

// Runs workflows on one worker thread, one at a time. Being busy is the system-busy flag: a
// start while a workflow runs is refused (the caller says "sSystemBusy", or tries again later).
// Across programs, a run holds the program folder's HomeLock: while another program's run holds
// it, a workflow that waits (a download) waits for it, stoppable, and any other is refused with
// the message "sSystemBusy".
//
// Each run reads its settings once when it starts (RunSettings: the process's program folder),
// so a dialog that changes SYSTEM.CFG takes effect with the next run. The run's own link lives on
// the worker thread, made there before the first run and kept, with the capabilities of the scale
// read last, until the runner is destroyed; sessions of their own get links from the same
// factory on their threads.
//
// The sinks and the interaction are called on the worker thread and the sessions' threads
// (questions one at a time); the desktop program's implementations pass everything to the
// windows by queued signals. started is emitted on the worker thread; finished arrives through
// the runner's own thread's event loop. The busy flag is clear when finished is emitted, so a
// receiver may start the next run.
class WorkflowRunner : public QObject
{
    Q_OBJECT
public:
    static constexpr char BusyMessageKey[] = "sSystemBusy";
    using LinkFactory = std::function<std::unique_ptr<TPBusComm>()>;
    using SettingsSource = std::function<RunSettings()>;

    WorkflowRunner(StatusSink& status, ProgressSink& progress, Interaction& interaction, QObject* parent = nullptr);
    // Stops a run in progress, answers a question it waits for with No and waits for its end.
    ~WorkflowRunner() override;

    // How every link is made (on the thread that uses it); tests put a line model under it.
    void setLinkFactory(LinkFactory factory);
    void setClock(Clock clock);
    // Where a run's settings come from (by default RunSettings::ofProcess()).
    void setSettingsSource(SettingsSource source);

    // Starts the workflow with the user-stop flag cleared; false when one is running. sessions,
    // when given, replaces the settings' number of parallel sessions for this run.
    bool start(std::shared_ptr<Workflow> workflow, std::optional<int> sessions = {});
    bool isBusy() const { return FBusy.load(); }
    // The user-stop flag, from any thread: the link waits in progress end at once and the
    // workflow ends after the current scales.
    void requestStop();
    bool stopRequested() const { return FStop.requested(); }
    // The capabilities of the scale read last, as the last run that ended left them (the
    // defaults before any run); from any thread.
    ScaleCapabilities lastCapabilities() const;

signals:
    void started(const QString& name);
    // Another program's run holds the program folder; this run waits for it (holder: the
    // program and its process).
    void waitingForOtherRun(const QString& holder);
    // ok: the workflow reported success; an exception out of it counts as failure.
    void finished(const QString& name, bool ok);

private:
    void execute(const std::shared_ptr<Workflow>& workflow, std::optional<int> sessions);

    StatusSink& FStatus;
    ProgressSink& FProgress;
    Interaction& FInteraction;
    LinkFactory FLinkFactory;
    Clock FClock;
    SettingsSource FSettingsSource;
    StopToken FStop;
    std::atomic<bool> FBusy { false };
    QThread FThread;
    QObject* FWorker = nullptr; // lives on FThread
    // Worker-thread state.
    std::unique_ptr<TPBusComm> FLink;
    ScaleCapabilities FCapabilities;
    // FCapabilities as the last run left them, for other threads.
    mutable std::mutex FLastMutex;
    ScaleCapabilities FLastCapabilities;
};
