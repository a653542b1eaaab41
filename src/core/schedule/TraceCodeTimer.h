#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class RunHost;
class Workflow;

// The trace-code timer of the desktop program and of the headless service: every 10 seconds,
// while it is on ([Function] "isShowTraceCode"), one trace-code tick runs on the worker thread,
// so the window never waits for the files or the scales. The timer stands still while a tick works and while any other run
// is busy, and starts counting again when the run ends. A tick with no trace-code folder set
// starts no run at all.
class TraceCodeTimer : public QObject
{
    Q_OBJECT
public:
    static constexpr int IntervalMs = 10000;
    using RunFactory = std::function<std::shared_ptr<Workflow>()>;

    // make gives the tick's run (the scale list as it is at the tick); programFolder holds the
    // ParamCfg.dat that names the trace-code folder.
    TraceCodeTimer(RunHost& runs, RunFactory make, QString programFolder, QObject* parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return FOn; }
    // The timer is counting towards the next tick.
    bool isCounting() const { return FTimer.isActive(); }
    void setInterval(int ms) { FTimer.setInterval(ms); }
    // What the timer does when it fires.
    void tick();

private:
    void runEnded();

    RunHost& FRuns;
    RunFactory FMake;
    QString FProgramFolder;
    QTimer FTimer;
    bool FOn = false;
};
