/*
 * Keeps one due time per timed job, computed from its daily start time and, with repeat on,
 * stepped by its interval through the day. The constructor turns repeat off for intervals of zero
 * or less, records a note, then computes every due time. tick compares the clock with those times
 * and advances each due job's time before returning it; trayHint reads them to show the next one.
 */
#include "Scheduler.h"

#include "config/LanguageTable.h"

#include <optional>
#include <utility>

namespace {

// A moment less than this before midnight counts as the next day: due times computed in whole
// steps from a start time may land a hair before midnight.
constexpr qint64 DayRoundingMs = 8;

QDate dayOf(const QDateTime& moment)
{
    // For example, 23:59:59.995 plus 8 ms falls on the next day, so that moment counts as
    // tomorrow.
    return moment.addMSecs(DayRoundingMs).date();
}

const char* const kNames[TimedJobCount] = { "CycDownloadPLUInterval", "CycUpdatePLUInterval", "CycUpdatePriceInterval",
                                            "CycUploadAccountInterval" };

} // namespace

Scheduler::Scheduler(ScheduleSettings settings, Clock clock)
    : FSettings(settings)
    , FClock(clock ? std::move(clock) : systemClock())
{
    for (int kind = 0; kind < TimedJobCount; ++kind) {
        TimedJobSettings& job = FSettings.jobs[static_cast<size_t>(kind)];
        if (job.repeat && job.intervalSeconds <= 0) {
            // A step of nothing would make the job due again at every tick.
            job.repeat = false;
            FNotes << QStringLiteral("SYSTEM.CFG [Schedule] %1: a repeat interval of %2 seconds is not used; the job runs once a day")
                          .arg(QLatin1String(kNames[kind]))
                          .arg(job.intervalSeconds);
        }
    }
    computeAll();
}

QStringList Scheduler::takeSettingNotes()
{
    return std::exchange(FNotes, {});
}

void Scheduler::computeAll()
{
    for (int kind = 0; kind < TimedJobCount; ++kind)
        ComputeNextRun(static_cast<ScheduleJob>(kind));
}

void Scheduler::ComputeNextRun(ScheduleJob kind)
{
    const TimedJobSettings& job = FSettings.job(kind);
    const QDateTime now = FClock();
    const QDate today = dayOf(now);
    const QDateTime start = QDateTime(today, QTime(0, 0)).addSecs(qint64(job.hour) * 3600 + qint64(job.minute) * 60);
    QDateTime due = start;
    if (job.repeat) {
        if (now > due) {
            const qint64 elapsed = due.secsTo(now);
            // Gives the next step strictly after now. With a start of 08:00, an interval of 3600 s
            // and now at 10:20, elapsed is 8400 and 8400/3600 = 2, so due is 08:00 + 3*3600 =
            // 11:00.
            due = due.addSecs((elapsed / job.intervalSeconds + 1) * job.intervalSeconds);
        }
        // A step that would run past midnight gives way to tomorrow's start time.
        if (dayOf(due) > today)
            due = start.addDays(1);
    } else if (now > start) {
        due = start.addDays(1);
    }
    FDue[static_cast<size_t>(kind)] = due;
}

QString Scheduler::trayHint(const QString& baseCaption) const
{
    std::optional<QDateTime> best;
    const char* key = nullptr;
    // whateverItsValue makes an entry win whatever its time. The automatic update uses it to
    // replace any earlier choice, though a sooner job considered after it still overrides it.
    const auto consider = [&](ScheduleJob kind, const char* text, bool whateverItsValue) {
        const QDateTime& at = due(kind);
        if (whateverItsValue || !best || at < *best) {
            best = at;
            key = text;
        }
    };
    if (FSettings.job(ScheduleJob::DownloadPlu).enabled)
        consider(ScheduleJob::DownloadPlu, "sNextDownloadPLU", false);
    if (FSettings.job(ScheduleJob::UpdatePlu).enabled)
        consider(ScheduleJob::UpdatePlu, "sNextUpdatePLU", false);
    if (FSettings.autoUpdatePlu)
        consider(ScheduleJob::UpdatePlu, "sAutoUpdatePLU", true);
    if (FSettings.job(ScheduleJob::UpdatePrice).enabled)
        consider(ScheduleJob::UpdatePrice, "sNextUpdatePrice", false);
    if (FSettings.job(ScheduleJob::UpdatePluAndUploadAccount).enabled)
        consider(ScheduleJob::UpdatePluAndUploadAccount, "sNextUpdatePLUAndUploadAccount", false);
    if (!best)
        return baseCaption;
    // The hint is the language text followed by the due time as hours, minutes and seconds.
    return GetLangText(key) + best->toString(QStringLiteral("HH:mm:ss"));
}

Scheduler::Tick Scheduler::tick(bool mainWindowActive, const std::function<bool()>& updateFileChanged)
{
    Tick tick;
    const auto start = [&](ScheduleJob job, ScheduleJob timed, const char* logKey) {
        ComputeNextRun(timed);
        tick.dayLogLines << GetLangText(logKey);
        tick.jobs << job;
    };
    // A job is due only strictly after its due time, and the clock is read again for each job.
    const auto isDue = [&](ScheduleJob kind) { return FSettings.job(kind).enabled && FClock() > due(kind); };

    if (isDue(ScheduleJob::DownloadPlu))
        start(ScheduleJob::DownloadPlu, ScheduleJob::DownloadPlu, "sScheduleDownloadPLU");
    // Advances UpdatePlu's due time as if that job had run, and does not wait for the main window.
    if (FSettings.autoUpdatePlu && updateFileChanged && updateFileChanged())
        start(ScheduleJob::AutoUpdatePlu, ScheduleJob::UpdatePlu, "sScheduleUpdatePLU");
    const struct {
        ScheduleJob kind;
        const char* logKey;
    } waiting[] = { { ScheduleJob::UpdatePlu, "sScheduleUpdatePLU" },
                    { ScheduleJob::UpdatePrice, "sScheduleUpdatePrice" },
                    { ScheduleJob::UpdatePluAndUploadAccount, "sScheduleUpdatePLUAndUploadAccount" } };
    for (const auto& job : waiting)
        if (isDue(job.kind) && mainWindowActive)
            start(job.kind, job.kind, job.logKey);
    return tick;
}
