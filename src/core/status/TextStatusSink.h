#pragma once

#include "StatusSink.h"
#include "StatusText.h"

#include "scalelist/ScaleListLayout.h"

#include <QChar>
#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include <array>
#include <functional>

// The status of a run as the transfer status window shows it: the running text and the mark of
// each scale list row. It is the one keeper of that text: tessra-cli prints it, the window
// mirrors it through the signals (emitted on the workflow's thread, so a window connects them
// queued), and the day's log takes it scale by scale (EndScale) and whole at the end
// (WriteDayLog): the file gets the same bytes either way. Readers on other threads take copies.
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
    void SetRowState(int row, RowState state) override;
    void ShowCount(const QString& text, int n, int total) override;
    void AddRunFooter(const QString& text) override;
    void EndScale(int row, RowState state, bool toDayLog) override;
    bool WriteDayLog() override;
    bool AddDayLogLine(const QString& text) override;
    QStringList Lines() const override;

    // The text as the log and the reports hold it: every line followed by CR LF.
    QString fileText() const;
    // The mark of row 1..98, or a null character when it has none.
    QChar rowState(int row) const;
    // The row whose mark was set last (0 before any).
    int currentRow() const;
    QString dayLogPath() const;
    // The time by the sink's clock: the day whose log the runs append to.
    QDateTime now() const;

signals:
    void runStarted();
    void lineAdded(const QString& line);
    void lastLineReplaced(const QString& line);
    void rowStateChanged(int row, QChar state);
    // A scale's block is complete (EndScale).
    void scaleEnded(int row, QChar state);

private:
    void emitAdded(const QStringList& lines);
    // Appends the lines from FLogged on to the day's log; false (with error set) when it failed.
    bool appendUnlogged(QString* error);

    mutable QMutex FMutex;
    StatusText FText;
    std::array<QChar, ScaleListLayout::RowCount> FStates {};
    int FCurrentRow = 0;
    qsizetype FLogged = 0; // lines of the run already in the day's log
    Clock FClock;
    FolderFunction FWorkDirectory;
};
