/*
 * Decides when a machine's timed task is due and moves its next clock time on after it fires.
 */
#include "TFerrumTask.h"

namespace {

constexpr int kMinutesPerDay = 24 * 60;

QDateTime minuteOf(const QDateTime& moment)
{
    const QTime time = moment.time();
    // Seconds and milliseconds are dropped, so every tick within one minute gives the same value
    // to compare with LastFired.
    return QDateTime(moment.date(), QTime(time.hour(), time.minute()), moment.timeSpec());
}

} // namespace

void TFerrumTask::Reset(const QDateTime& now)
{
    *this = TFerrumTask();
    Start = now;
    End = now;
}

int TFerrumTask::cycleClockMinutes(qint32 cycle)
{
    if (cycle <= 0)
        return 0;
    // Example: 90 gives 90, 1500 gives 60 (25 hours wrap to 1), and 1440 gives 0.
    return (cycle / 60) % 24 * 60 + cycle % 60;
}

QByteArray TFerrumTask::clockText(const QDateTime& moment)
{
    return moment.time().toString(QStringLiteral("hh:mm")).toLatin1();
}

void TFerrumTask::ComputeNext(const QDateTime& now, int dayStep)
{
    if (Repeat == 1) {
        const QTime time = now.time();
        // Example: now 23:30 with Cycle 45 gives 1455 minutes, wrapped to 15, so Next is 00:15.
        const int minutes = (time.hour() * 60 + time.minute() + cycleClockMinutes(Cycle)) % kMinutesPerDay;
        Next = QTime(minutes / 60, minutes % 60).toString(QStringLiteral("hh:mm")).toLatin1();
        return;
    }
    if (!Start.isValid()) {
        Next.clear();
        return;
    }
    Start = Start.addDays(dayStep);
    Next = clockText(Start);
}

bool TFerrumTask::IsDue(const QDateTime& now) const
{
    if (Enabled != 1 || Next.isEmpty())
        return false;
    if (!Start.isValid() || !End.isValid() || now < Start || now > End)
        return false;
    if (clockText(now) != Next)
        return false;
    return !LastFired.isValid() || minuteOf(now) != LastFired;
}

void TFerrumTask::Fire(const QDateTime& now)
{
    LastFired = minuteOf(now);
    ComputeNext(now, 1);
}
