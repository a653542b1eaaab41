#pragma once

#include "ScheduleSettings.h"

#include "workflow/Clock.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// When the scheduled jobs are due, and which of them a tick of the schedule timer starts.
//
// A job runs at its daily start time; with repeat on, again every interval after it until
// midnight, and from the start time the next day. Its due time is advanced (ComputeNextRun)
// just before it starts, so a job that fails is not started again at once. Every time is read
// through the clock given, so a test runs a whole day in milliseconds.
class Scheduler
{
public:
    Scheduler(ScheduleSettings settings, Clock clock);

    // Recomputes the due time of one timed job from now.
    void ComputeNextRun(ScheduleJob kind);
    void computeAll();
    QDateTime due(ScheduleJob kind) const { return FDue[static_cast<size_t>(kind)]; }

    // The tray icon's hint: the soonest due job's text and time, or baseCaption when no job is on.
    QString trayHint(const QString& baseCaption) const;

    // One tick, in the order of the jobs: each due job gets its due time advanced, its line for
    // the day's log and its place in the result. The update-PLU, update-price and combined jobs
    // wait while the main window is not the active one (a dialog is open); updateFileChanged is
    // asked only when the automatic PLU update is on.
    struct Tick {
        QList<ScheduleJob> jobs;
        QStringList dayLogLines;
    };
    Tick tick(bool mainWindowActive, const std::function<bool()>& updateFileChanged);

    // Lines for the day's log about settings that cannot be used as written (a repeat interval
    // of 0 seconds from a hand-edited SYSTEM.CFG: the job then runs once a day); taken once.
    QStringList takeSettingNotes();

    const ScheduleSettings& settings() const { return FSettings; }

private:
    ScheduleSettings FSettings;
    Clock FClock;
    std::array<QDateTime, TimedJobCount> FDue;
    QStringList FNotes;
};
