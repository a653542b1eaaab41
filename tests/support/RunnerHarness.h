#pragma once

#include "RecordingInteraction.h"

#include "status/ProgressModel.h"
#include "status/TextStatusSink.h"
#include "workflow/WorkflowRunner.h"

// A workflow runner with its worker thread, the status and progress a window would mirror, and
// questions answered and recorded by RecordingInteraction.
struct RunnerHarness {
    TextStatusSink status;
    ProgressModel progress;
    RecordingInteraction interaction;
    WorkflowRunner runner { status, progress, interaction };
};
