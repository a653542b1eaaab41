/*
 * Filters a run's status so that only failures reach the wrapped target. Scale lines and counters
 * are queued per row in FHeld as replay closures. EndScale drops them, or, for an Error mark,
 * replays them after the mark. The target's BeginRun is deferred to showRun, which the first line,
 * counter or failed scale triggers. FShown then gates the footer, the day's log and Lines.
 */
#include "FailuresOnlyStatusSink.h"

bool FailuresOnlyStatusSink::shown() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FShown;
}

void FailuresOnlyStatusSink::showRun()
{
    // FShown is never reset, so the target's run begins at most once in this sink's life.
    if (FShown)
        return;
    FShown = true;
    FTarget.BeginRun();
}

void FailuresOnlyStatusSink::BeginRun()
{
    std::lock_guard<std::mutex> lock(FMutex);
    // Only the held lines are dropped and the target is not touched, so a run with nothing to show
    // leaves the window closed.
    FHeld.clear();
}

void FailuresOnlyStatusSink::AddLine(const QString& line)
{
    std::lock_guard<std::mutex> lock(FMutex);
    showRun();
    FTarget.AddLine(line);
}

void FailuresOnlyStatusSink::ShowCount(const QString& text, int n, int total)
{
    std::lock_guard<std::mutex> lock(FMutex);
    showRun();
    FTarget.ShowCount(text, n, total);
}

void FailuresOnlyStatusSink::SetRowState(int, RowState)
{
    // A scale's mark is shown only when it ends "E" (EndScale).
}

void FailuresOnlyStatusSink::AddScaleLine(int row, const QString& line)
{
    std::lock_guard<std::mutex> lock(FMutex);
    FHeld[row].push_back([row, line](StatusSink& target) { target.AddScaleLine(row, line); });
}

void FailuresOnlyStatusSink::ShowScaleCount(int row, const QString& text, int n, int total)
{
    std::lock_guard<std::mutex> lock(FMutex);
    FHeld[row].push_back([row, text, n, total](StatusSink& target) { target.ShowScaleCount(row, text, n, total); });
}

void FailuresOnlyStatusSink::AddRunFooter(const QString& text)
{
    std::lock_guard<std::mutex> lock(FMutex);
    if (FShown)
        FTarget.AddRunFooter(text);
}

void FailuresOnlyStatusSink::EndScale(int row, RowState state, bool toDayLog)
{
    std::lock_guard<std::mutex> lock(FMutex);
    // The held lines are removed whatever the mark, so a row that ends well leaves nothing behind.
    const auto held = FHeld.extract(row);
    if (state != RowState::Error)
        return;
    showRun();
    FTarget.SetRowState(row, state);
    if (!held.empty()) {
        for (const auto& replay : held.mapped())
            replay(FTarget);
    }
    FTarget.EndScale(row, state, toDayLog);
}

bool FailuresOnlyStatusSink::WriteDayLog()
{
    std::lock_guard<std::mutex> lock(FMutex);
    // A run that never showed anything counts as written, without touching the log.
    return !FShown || FTarget.WriteDayLog();
}

bool FailuresOnlyStatusSink::AddDayLogLine(const QString& text)
{
    return FTarget.AddDayLogLine(text);
}

QStringList FailuresOnlyStatusSink::Lines() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FShown ? FTarget.Lines() : QStringList();
}
