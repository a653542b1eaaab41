#pragma once

#include "ProgressSink.h"

#include <QMutex>
#include <QObject>
#include <QString>

// What the progress window shows, kept for the window: it mirrors the signals (emitted on the
// workflow's thread, so it connects them queued) and reads the state with the getters from any
// thread. Show() and CloseByUser() are the window's own: showing resets the counters and the
// state; Cancel or OK closes it (state Closed), after which status texts are ignored. Cancel also
// stops the run, which is the caller's part (WorkflowRunner::requestStop).
class ProgressModel : public QObject, public ProgressSink
{
    Q_OBJECT
public:
    enum State { Running = 0, ErrorShown = 1, Closed = 2 };

    explicit ProgressModel(QObject* parent = nullptr);

    void Show();
    void CloseByUser();

    void ShowStatus(bool isError, const QString& text) override;
    void SetTotal(int n) override;
    void SetCurrent(int n) override;

    State state() const;
    QString statusText() const;
    bool statusIsError() const;
    int current() const;
    int total() const;

signals:
    void shown();
    void closed();
    // An error status asks the window to beep.
    void statusChanged(bool isError, const QString& text);
    void countersChanged(int current, int total);

private:
    mutable QMutex FMutex;
    State FState = Running;
    QString FText;
    bool FIsError = false;
    int FCurrent = 0;
    int FTotal = 0;
};
