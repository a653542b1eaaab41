#pragma once

#include <memory>

class TextStatusSink;
class Workflow;
class WorkflowRunner;

// Where the timers of unattended work (the schedule, the machine tasks, the trace codes) start
// their runs: the desktop program's run controller, with the transfer status window, or the
// headless service of tessra-cli, which writes to the day's log and standard error. The timers
// only ask for runs and learn of their end from the runner's finished signal.
class RunHost
{
public:
    virtual ~RunHost() = default;

    // The one runner of the program: busy while any run works, finished when one ends.
    virtual WorkflowRunner& runner() = 0;
    // The status text of the runs; the timers add their own lines to the day's log through it.
    virtual TextStatusSink& statusText() = 0;
    // Starts a run that reports through the status text; false (nothing started) while another runs.
    virtual bool startStatusRun(std::shared_ptr<Workflow> workflow) = 0;
};
