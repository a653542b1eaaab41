#pragma once

#include "status/StatusSink.h"
#include "status/StatusText.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <tuple>

// Keeps everything a workflow reports, in order, for tests to compare. The lines follow the
// status text's rules (line breaks split, counters replace); the calls are kept as they came.
class RecordingStatusSink : public StatusSink
{
public:
    void BeginRun() override
    {
        ++runsBegun;
        text.Clear();
        lines.clear();
    }
    void AddLine(const QString& line) override
    {
        text.AddLine(line);
        lines = text.lines();
    }
    void SetRowState(int row, RowState state) override { rowStates.append({ row, state }); }
    void ShowCount(const QString& name, int index, int count) override
    {
        counts.append({ name, index, count });
        text.ShowCount(name, index, count);
        lines = text.lines();
    }
    void AddRunFooter(const QString& footer) override { footers.append(footer); }
    void EndScale(int row, RowState state, bool toDayLog) override
    {
        endedScales.append({ row, state });
        scaleLogWrites += toDayLog ? 1 : 0;
    }
    bool WriteDayLog() override
    {
        ++dayLogWrites;
        return true;
    }
    bool AddDayLogLine(const QString& line) override
    {
        dayLogLines.append(line);
        return true;
    }
    QStringList Lines() const override { return lines; }

    // The last mark of the row, or 0 when it has none.
    char stateOf(int row) const
    {
        char state = 0;
        for (const auto& entry : rowStates) {
            if (entry.first == row)
                state = static_cast<char>(entry.second);
        }
        return state;
    }

    StatusText text;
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
