#pragma once

#include <QString>
#include <QStringList>

// Where a scale workflow reports: the transfer status window (a row mark per scale list row and a
// running text) and the day's log. TextStatusSink keeps the text that the window shows and the
// command line prints; tests record the calls.
// Implementations are called on the thread that runs the workflow.
class StatusSink
{
public:
    // The mark of a scale list row.
    enum class RowState : char { Skipped = 'S', Doing = 'D', Error = 'E', Done = 'O' };

    virtual ~StatusSink() = default;

    // A run begins: the window is shown with an empty text and no marks.
    virtual void BeginRun() = 0;
    // Appends a line; a text holding line breaks adds one line per part, an empty text an empty line.
    virtual void AddLine(const QString& line) = 0;
    // row is the scale list row, 1..98; it becomes the current row.
    virtual void SetRowState(int row, RowState state) = 0;
    // A counter that counts up in place: the text followed by "(n)" when total is below 1, else
    // by "(n/total)"; for n below 2 a new line, otherwise it replaces the last line.
    virtual void ShowCount(const QString& text, int n, int total) = 0;
    // Two empty lines, the text, a blank and the current date and time, then two lines of 58 "*".
    virtual void AddRunFooter(const QString& text) = 0;
    // A scale's lines are complete: its block runs from its separator line to here. With toDayLog
    // the text not yet in today's log is appended to it now, so a run that is killed still
    // leaves the scales it finished in the log (a failure to write is told by WriteDayLog).
    virtual void EndScale(int row, RowState state, bool toDayLog) = 0;
    // Appends the text of the run not yet in today's log (all of it when no scale put its block
    // there) to the log in the work directory; false when it could not be written (the reason is
    // added to the text).
    virtual bool WriteDayLog() = 0;
    // Appends one line to today's log, creating it when missing.
    virtual bool AddDayLogLine(const QString& text) = 0;
    // The whole text, line by line (reports save it).
    virtual QStringList Lines() const = 0;
};
