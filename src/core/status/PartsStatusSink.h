#pragma once

#include "StatusSink.h"

#include <map>
#include <mutex>

// The status of a run made of several scale runs one after another (the combined PLU update and
// account upload), shown as one run: the parts add their lines to one text, which the combined
// run begins and closes itself, so a part's BeginRun and run footer go nowhere. A row keeps the
// worst mark any part gave it: a scale that failed its upload stays "E" even when its PLU update
// then succeeds, in the window, the day's log and tessra-cli alike.
class PartsStatusSink final : public StatusSink
{
public:
    explicit PartsStatusSink(StatusSink& target) : FTarget(target) {}

    void BeginRun() override {}
    void AddRunFooter(const QString&) override {}

    void AddLine(const QString& line) override { FTarget.AddLine(line); }
    void ShowCount(const QString& text, int n, int total) override { FTarget.ShowCount(text, n, total); }
    void SetRowState(int row, RowState state) override;
    void AddScaleLine(int row, const QString& line) override { FTarget.AddScaleLine(row, line); }
    void ShowScaleCount(int row, const QString& text, int n, int total) override { FTarget.ShowScaleCount(row, text, n, total); }
    void EndScale(int row, RowState state, bool toDayLog) override;
    bool WriteDayLog() override { return FTarget.WriteDayLog(); }
    bool AddDayLogLine(const QString& text) override { return FTarget.AddDayLogLine(text); }
    QStringList Lines() const override { return FTarget.Lines(); }

private:
    // The mark a part's mark becomes: an earlier part's mark that was not "O" stays.
    RowState merged(int row, RowState state) const;

    StatusSink& FTarget;
    mutable std::mutex FMutex;
    std::map<int, RowState> FEnded;
};
