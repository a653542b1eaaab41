#pragma once

#include "schedule/Scheduler.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class RunHost;
class Workflow;

// The schedule timer of the desktop program and of the headless service: every 6 seconds the
// scheduler says which jobs are due, and they run one after another on the worker thread (with
// the transfer status window on the desktop), each after its line in the day's log. The timer
// stands still while the jobs of a tick run, while any other run is busy and while the PLU text
// import dialog is open, so no tick starts a job while another scheduled job runs.
class ScheduleTimer : public QObject
{
    Q_OBJECT
public:
    static constexpr int IntervalMs = 6000;
    // The run of a job, the scale list as it is then; null for a job this installation cannot run
    // (its line in the day's log says so).
    using JobFactory = std::function<std::shared_ptr<Workflow>(ScheduleJob)>;

    struct Host {
        JobFactory make;
        // No dialog is open over the main window: the update jobs may start (always, headless).
        std::function<bool()> mainWindowFree;
        // The timer does nothing while this holds (the PLU text import dialog is open).
        std::function<bool()> paused;
        // The first row's update file changed since the last look (automatic PLU update).
        std::function<bool()> updateFileChanged;
        // The tray icon's hint.
        std::function<void(const QString&)> showHint;
        std::function<QString()> baseCaption;
    };

    ScheduleTimer(RunHost& runs, Host host, QObject* parent = nullptr);

    // Takes the schedule (at start-up and after the settings changed), shows its hint, writes its
    // notes to the day's log and starts the timer.
    void setScheduler(Scheduler scheduler);
    const Scheduler* scheduler() const { return FScheduler.get(); }
    bool isCounting() const { return FTimer.isActive(); }
    void setInterval(int ms) { FTimer.setInterval(ms); }
    // What the timer does when it fires.
    void tick();

private:
    void startNext();
    void runEnded();

    RunHost& FRuns;
    Host FHost;
    std::unique_ptr<Scheduler> FScheduler;
    QTimer FTimer;
    QList<ScheduleJob> FPending;
    QStringList FPendingLines;
    bool FRunningJob = false;
};
