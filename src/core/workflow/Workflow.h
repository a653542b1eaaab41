#pragma once

#include <QString>

struct WorkflowContext;

// A job for the WorkflowRunner: a plain object whose run() is executed on the worker thread,
// one at a time. Scale workflows derive from ScaleWorkflow, which walks the scale list; other
// jobs that hold a link (the cycle test, the broadcast) derive from this directly.
class Workflow
{
public:
    virtual ~Workflow() = default;

    // A short name for messages ("test-network").
    virtual QString name() const = 0;
    // True when everything the run set out to do succeeded.
    virtual bool run(WorkflowContext& context) = 0;
    // While another program runs in the same program folder: true waits until it has ended (a
    // download); false refuses at once with "sSystemBusy".
    virtual bool waitsWhenBusy() const { return false; }
    // A run that comes back on its own (the trace-code tick) gives way to another program's run
    // without a message: it does nothing this time.
    virtual bool quietWhenBusy() const { return false; }
};
