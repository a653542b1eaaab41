#pragma once

#include "schedule/RunHost.h"
#include "status/ProgressModel.h"
#include "status/TextStatusSink.h"

#include <QObject>

#include <functional>
#include <memory>

class Interaction;
class ServiceClock;
class ServiceLog;
class Workflow;

// Where the headless service's runs start: one runner on its worker thread, whose status goes
// to the day's log (the workflows write it as in the desktop program) and, in a few lines, to
// standard error: each job's start, each scale's mark and the job's end. Runs that come back on
// their own every few seconds (the trace-code tick) are told only when a scale failed in them or
// they failed. The service's clock stands still while a run works.
class HeadlessRuns : public QObject, public RunHost
{
    Q_OBJECT
public:
    // address gives a scale list row's address for the scale lines.
    HeadlessRuns(ServiceClock& clock, ServiceLog& log, Interaction& interaction, std::function<QString(int row)> address);
    ~HeadlessRuns() override;

    WorkflowRunner& runner() override { return *FRunner; }
    TextStatusSink& statusText() override { return FStatus; }
    bool startStatusRun(std::shared_ptr<Workflow> workflow) override;

    // No run starts any more; the one in progress stops as Cancel stops it (the scale in hand is
    // let go, nothing is left half written). idle is emitted once no run works.
    void stop();
    bool stopping() const { return FStopping; }

signals:
    void idle();

private:
    void scaleEnded(int row, QChar state);
    void runFinished(const QString& name, bool ok);
    void tellStart();

    ServiceClock& FClock;
    ServiceLog& FLog;
    std::function<QString(int)> FAddress;
    TextStatusSink FStatus;
    ProgressModel FProgress;
    std::unique_ptr<WorkflowRunner> FRunner;
    std::shared_ptr<Workflow> FRunning;
    bool FRoutine = false; // the run in progress is told only when something in it failed
    bool FStartTold = false;
    bool FStopping = false;
};
