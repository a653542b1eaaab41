/*
 * The timer runs only while on. A tick stops it and either starts one run, after which runEnded
 * restarts the count, or restarts the count itself when there is no folder or the run is refused.
 */
#include "TraceCodeTimer.h"

#include "RunHost.h"

#include "tracecode/TraceCodeRun.h"
#include "workflow/WorkflowRunner.h"

TraceCodeTimer::TraceCodeTimer(RunHost& runs, RunFactory make, QString programFolder, QObject* parent)
    : QObject(parent)
    , FRuns(runs)
    , FMake(std::move(make))
    , FProgramFolder(std::move(programFolder))
{
    FTimer.setInterval(IntervalMs);
    connect(&FTimer, &QTimer::timeout, this, &TraceCodeTimer::tick);
    connect(&FRuns.runner(), &WorkflowRunner::finished, this, &TraceCodeTimer::runEnded);
}

void TraceCodeTimer::setOn(bool on)
{
    FOn = on;
    if (on && !FRuns.runner().isBusy())
        FTimer.start();
    else if (!on)
        FTimer.stop();
}

void TraceCodeTimer::tick()
{
    FTimer.stop();
    // A busy run starts the count again when it ends.
    if (!FOn || FRuns.runner().isBusy())
        return;
    // Because of the short-circuit, the factory is never called when no trace-code folder is set.
    if (TraceCodeRun::directoryOf(FProgramFolder).isEmpty() || !FRuns.startStatusRun(FMake()))
        FTimer.start();
}

void TraceCodeTimer::runEnded()
{
    if (FOn && !FTimer.isActive())
        FTimer.start();
}
