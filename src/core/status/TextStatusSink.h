#pragma once

#include "RunText.h"
#include "StatusSink.h"

#include "scalelist/ScaleListLayout.h"

#include <QChar>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <array>
#include <functional>
#include <mutex>

// The status of a run as the transfer status window shows it: the running text (RunText: the
// run's lines, every finished scale's block in row order, the running scales' lines) and the mark
// of each scale list row. It is the one keeper of that text: tessra-cli prints it, the window
// mirrors it through the signals, and the day's log takes each scale's block whole as the scale
// finishes (EndScale) and the rest at the end (WriteDayLog).
//
// Safe to call from the run's thread and its sessions' threads. The signals are emitted in the
// order of the changes, from the thread that made them, so receivers connect them queued and
// apply them in order (a receiver that mirrors the text applies the same RunText operations).
// Readers on other threads take copies.
class TextStatusSink : public QObject, public StatusSink
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    using FolderFunction = std::function<QString()>;

    // The clock dates the footer and names the day's log; workDirectory gives the log's folder
    // (by default the work directory of the process settings).
    explicit TextStatusSink(QObject* parent = nullptr);
    void setClock(Clock clock);
    void setWorkDirectory(FolderFunction workDirectory);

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

    // The text as the log and the reports hold it: every line followed by CR LF.
    QString fileText() const;
    // The lines of the scale of row (finished or running).
    QStringList scaleLines(int row) const;
    // The mark of row 1..98, or a null character when it has none.
    QChar rowState(int row) const;
    // The row whose mark was set last (0 before any).
    int currentRow() const;
    QString dayLogPath() const;
    // The time by the sink's clock: the day whose log the runs append to.
    QDateTime now() const;

signals:
    void runStarted();
    // The run's own lines (before the first scale and after the last).
    void lineAdded(const QString& line);
    void lastLineReplaced(const QString& line);
    // A scale's lines, while it is served.
    void scaleLineAdded(int row, const QString& line);
    void scaleLastLineReplaced(int row, const QString& line);
    void rowStateChanged(int row, QChar state);
    // A scale's block is complete (EndScale): its lines, whole.
    void scaleEnded(int row, QChar state, const QStringList& block);

private:
    // Appends what is not yet in the day's log and belongs there now: the run's first lines, then
    // the block of row (0: every finished block not logged and the run's last lines).
    bool appendToDayLog(int row, QString* error);

    mutable std::recursive_mutex FMutex;
    RunText FText;
    std::array<QChar, ScaleListLayout::RowCount> FStates {};
    int FCurrentRow = 0;
    // What of the run is in the day's log already.
    qsizetype FLoggedHead = 0;
    QSet<int> FLoggedRows;
    qsizetype FLoggedTail = 0;
    Clock FClock;
    FolderFunction FWorkDirectory;
    std::mutex FLogMutex; // one append to the day's log at a time, in order
};
