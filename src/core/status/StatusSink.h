#pragma once

#include <QString>
#include <QStringList>

// Where lines of a report go: the status text of a run, or the block of one scale in it.
class StatusLines
{
public:
    virtual ~StatusLines() = default;

    // Appends a line; a text holding line breaks adds one line per part, an empty text an empty line.
    virtual void AddLine(const QString& line) = 0;
    // A counter that counts up in place: the text followed by "(n)" when total is below 1, else
    // by "(n/total)"; for n below 2 a new line, otherwise it replaces the last line.
    virtual void ShowCount(const QString& text, int n, int total) = 0;
};

// Where a scale workflow reports: the transfer status window (a row mark per scale list row and a
// running text) and the day's log. TextStatusSink keeps the text that the window shows and the
// command line prints; tests record the calls.
//
// The run's own lines (AddLine, ShowCount: before the first scale and after the last) and each
// scale's lines (AddScaleLine, ShowScaleCount: the scale's report) are kept apart, so the lines
// of scales served at once never mix: each scale's lines form one block, complete at EndScale.
// Implementations are called from the run's thread and from its sessions' threads.
class StatusSink : public StatusLines
{
public:
    // The mark of a scale list row.
    enum class RowState : char { Skipped = 'S', Doing = 'D', Error = 'E', Done = 'O' };

    // A run begins: the window is shown with an empty text and no marks.
    virtual void BeginRun() = 0;
    // row is the scale list row, 1..98; it becomes the current row.
    virtual void SetRowState(int row, RowState state) = 0;
    // A line of the block of the scale of row (its block begins with its first line).
    virtual void AddScaleLine(int row, const QString& line) = 0;
    // A counter of the scale of row, in its block (the rule of ShowCount).
    virtual void ShowScaleCount(int row, const QString& text, int n, int total) = 0;
    // Two empty lines, the text, a blank and the current date and time, then two lines of 58 "*".
    virtual void AddRunFooter(const QString& text) = 0;
    // The scale of row is done: its block is complete. With toDayLog the block is appended to
    // today's log now (after the run's first lines, when they are not there yet), so a run that
    // is killed still leaves the scales it finished in the log (a failure to write is told by
    // WriteDayLog).
    virtual void EndScale(int row, RowState state, bool toDayLog) = 0;
    // Appends the text of the run not yet in today's log (all of it when no scale put its block
    // there) to the log in the work directory; false when it could not be written (the reason is
    // added to the text).
    virtual bool WriteDayLog() = 0;
    // Appends one line to today's log, creating it when missing.
    virtual bool AddDayLogLine(const QString& text) = 0;
    // The whole text, line by line, as the window shows it (reports save it).
    virtual QStringList Lines() const = 0;
};

// The report of one scale: its lines go to its block of the run's status, its mark to its row.
// What a workflow's steps get as their status while they serve the scale.
class ScaleReport final : public StatusLines
{
public:
    ScaleReport(StatusSink& sink, int row) : FSink(sink), FRow(row) {}

    int row() const { return FRow; }
    void AddLine(const QString& line) override { FSink.AddScaleLine(FRow, line); }
    void ShowCount(const QString& text, int n, int total) override { FSink.ShowScaleCount(FRow, text, n, total); }
    void SetState(StatusSink::RowState state) { FSink.SetRowState(FRow, state); }

private:
    StatusSink& FSink;
    int FRow;
};
