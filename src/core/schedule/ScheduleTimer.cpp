/*
 * Each tick stops the timer, asks the scheduler for the due jobs and runs them one by one through
 * the run host. The runner's finished signal then either starts the next pending job or restarts
 * the count. FRunningJob marks that a job of this timer is running, so runEnded chains the jobs
 * rather than restarting the timer.
 */
#include "ScheduleTimer.h"

#include "RunHost.h"

#include "config/LanguageTable.h"
#include "status/TextStatusSink.h"
#include "workflow/WorkflowRunner.h"

ScheduleTimer::ScheduleTimer(RunHost& runs, Host host, QObject* parent)
    : QObject(parent)
    , FRuns(runs)
    , FHost(std::move(host))
{
    FTimer.setInterval(IntervalMs);
    connect(&FTimer, &QTimer::timeout, this, &ScheduleTimer::tick);
    connect(&FRuns.runner(), &WorkflowRunner::finished, this, &ScheduleTimer::runEnded);
}

void ScheduleTimer::setScheduler(Scheduler scheduler)
{
    FScheduler = std::make_unique<Scheduler>(std::move(scheduler));
    for (const QString& note : FScheduler->takeSettingNotes())
        FRuns.statusText().AddDayLogLine(note);
    FHost.showHint(FScheduler->trayHint(FHost.baseCaption()));
    FTimer.start();
}

void ScheduleTimer::tick()
{
    // Stopped first so that no tick fires while this one decides; every path that should count
    // again restarts it.
    FTimer.stop();
    if (!FScheduler || FRunningJob)
        return;
    if (FRuns.runner().isBusy() || FHost.paused()) {
        // A run of the user's restarts the count when it ends; the import dialog at the next tick.
        if (!FRuns.runner().isBusy())
            FTimer.start();
        return;
    }
    const Scheduler::Tick due = FScheduler->tick(FHost.mainWindowFree(), FHost.updateFileChanged);
    FHost.showHint(FScheduler->trayHint(FHost.baseCaption()));
    FPending = due.jobs;
    FPendingLines = due.dayLogLines;
    startNext();
}

void ScheduleTimer::startNext()
{
    while (!FPending.isEmpty()) {
        const ScheduleJob job = FPending.takeFirst();
        // The scheduler appends jobs and log lines in pairs, so the two lists stay aligned.
        FRuns.statusText().AddDayLogLine(FPendingLines.takeFirst());
        const std::shared_ptr<Workflow> run = FHost.make(job);
        if (!run) {
            FRuns.statusText().AddDayLogLine(GetLangText("sNotAvailable"));
            continue;
        }
        if (FRuns.startStatusRun(run)) {
            FRunningJob = true;
            return;
        }
        // A refused start logs the busy message and moves on to the next pending job.
        FRuns.statusText().AddDayLogLine(GetLangText(WorkflowRunner::BusyMessageKey));
    }
    FRunningJob = false;
    FTimer.start();
}

void ScheduleTimer::runEnded()
{
    if (FRunningJob) {
        // The next job starts once the runner has let go of the one that ended.
        QTimer::singleShot(0, this, &ScheduleTimer::startNext);
        return;
    }
    if (FScheduler && !FTimer.isActive())
        FTimer.start();
}
