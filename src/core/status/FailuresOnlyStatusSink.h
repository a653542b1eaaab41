#pragma once

#include "StatusSink.h"

#include <functional>
#include <map>
#include <mutex>
#include <vector>

// The status of a run that comes back on its own every few seconds (the trace-code tick): only
// what went wrong reaches the status window. A scale's lines are held until the scale ends; a
// scale that ended "E" then shows its mark and its whole block, any other leaves no mark and no
// line. The run's own lines (the port that would not open, a file that could not be used) always
// go through. The run begins in the window only with the first thing it shows, so a run where all
// went well never opens the window.
class FailuresOnlyStatusSink final : public StatusSink
{
public:
    explicit FailuresOnlyStatusSink(StatusSink& target) : FTarget(target) {}

    // Whether anything reached the window.
    bool shown() const;

    void BeginRun() override;
    void AddLine(const QString& line) override;
    void ShowCount(const QString& text, int n, int total) override;
    void SetRowState(int row, RowState state) override;
    void AddScaleLine(int row, const QString& line) override;
    void ShowScaleCount(int row, const QString& text, int n, int total) override;
    void AddRunFooter(const QString& text) override;
    void EndScale(int row, RowState state, bool toDayLog) override;
    bool WriteDayLog() override;
    bool AddDayLogLine(const QString& text) override;
    QStringList Lines() const override;

private:
    // Called with FMutex held.
    void showRun();

    StatusSink& FTarget;
    mutable std::mutex FMutex;
    bool FShown = false;
    // The lines of each running scale, replayed on the target when the scale fails.
    std::map<int, std::vector<std::function<void(StatusSink&)>>> FHeld;
};
