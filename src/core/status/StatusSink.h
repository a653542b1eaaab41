#pragma once

#include <QString>

// Where a scale workflow reports: the lines and row marks of the transfer status window in the
// desktop program, printed lines in tessra-cli, a recording in tests.
// Implementations are called on the thread that runs the workflow.
class StatusSink
{
public:
    // The mark of a scale list row.
    enum class RowState : char { Skipped = 'S', Doing = 'D', Error = 'E', Done = 'O' };

    virtual ~StatusSink() = default;

    virtual void AddLine(const QString& line) = 0;
    // row is the scale list row, 1..98.
    virtual void SetRowState(int row, RowState state) = 0;
    // Block progress: the display name of what is sent, the block number (from 1) and the count.
    virtual void ShowCount(const QString& name, int index, int count) = 0;
};
