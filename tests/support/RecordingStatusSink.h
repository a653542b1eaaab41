#pragma once

#include "status/RunText.h"
#include "status/StatusSink.h"
#include "status/StatusText.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <mutex>
#include <tuple>

// Keeps everything a workflow reports, in order, for tests to compare. The lines follow the
// status text's rules (line breaks split, counters replace, each scale's lines in its block);
// the calls are kept as they came. Safe to call from a run's sessions; read it after the run.
class RecordingStatusSink : public StatusSink
{
public:
    void BeginRun() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++runsBegun;
        text.clear();
        lines.clear();
    }
    void AddLine(const QString& line) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        text.addLine(line);
        lines = text.lines();
    }
    void ShowCount(const QString& name, int index, int count) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        counts.append({ name, index, count });
        text.showCount(name, index, count);
        lines = text.lines();
    }
    void SetRowState(int row, RowState state) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        rowStates.append({ row, state });
    }
    void AddScaleLine(int row, const QString& line) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        text.addScaleLine(row, line);
        lines = text.lines();
    }
    void ShowScaleCount(int row, const QString& name, int index, int count) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        counts.append({ name, index, count });
        text.showScaleCount(row, name, index, count);
        lines = text.lines();
    }
    void AddRunFooter(const QString& footer) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        footers.append(footer);
    }
    void EndScale(int row, RowState state, bool toDayLog) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        text.endScale(row);
        lines = text.lines();
        endedScales.append({ row, state });
        scaleLogWrites += toDayLog ? 1 : 0;
    }
    bool WriteDayLog() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++dayLogWrites;
        return true;
    }
    bool AddDayLogLine(const QString& line) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        dayLogLines.append(line);
        return true;
    }
    QStringList Lines() const override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }

    // The last mark of the row, or 0 when it has none.
    char stateOf(int row) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        char state = 0;
        for (const auto& entry : rowStates) {
            if (entry.first == row)
                state = static_cast<char>(entry.second);
        }
        return state;
    }

    mutable std::mutex mutex;
    RunText text;
    int runsBegun = 0;
    QStringList lines;
    QList<QPair<int, RowState>> rowStates;
    QList<std::tuple<QString, int, int>> counts;
    QStringList footers;
    QList<QPair<int, RowState>> endedScales;
    int scaleLogWrites = 0; // EndScale calls that put the block into the day's log
    int dayLogWrites = 0;
    QStringList dayLogLines;
};
