#pragma once

#include "status/StatusSink.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <tuple>

// Keeps everything a workflow reports, in order, for tests to compare.
class RecordingStatusSink : public StatusSink
{
public:
    void AddLine(const QString& line) override { lines.append(line); }
    void SetRowState(int row, RowState state) override { rowStates.append({ row, state }); }
    void ShowCount(const QString& name, int index, int count) override { counts.append({ name, index, count }); }

    QStringList lines;
    QList<QPair<int, RowState>> rowStates;
    QList<std::tuple<QString, int, int>> counts;
};
