#pragma once

#include "RecordingInteraction.h"
#include "RecordingStatusSink.h"
#include "SimulatedNetwork.h"
#include "TempHome.h"

#include "scalelist/ScaleRow.h"
#include "status/ProgressModel.h"
#include "workflow/ScaleWorkflow.h"
#include "workflow/WorkflowContext.h"

#include <QDateTime>

#include <memory>

// A shop in the test's own process: a home folder (program and work folder alike), simulated IP
// scales reached over SimulatedDatagramLink, and a scale list. run() runs a workflow on them in one
// session, on a clock that stands still, with a fresh status record each time (status()), so a
// test can run again after a stop (clear the stop token first).
struct SimulatedShop {
    SimulatedNetwork network;
    TempHome home;
    ScaleListSnapshot list;
    StopToken stop;
    QDateTime moment { QDate(2026, 3, 4), QTime(5, 6, 7) };

    bool run(ScaleWorkflow& workflow)
    {
        TPBusComm link(nullptr, std::make_unique<SimulatedDatagramLink>(network));
        FStatus = std::make_unique<RecordingStatusSink>();
        ProgressModel progress;
        RecordingInteraction interaction;
        ScaleCapabilities capabilities;
        RunSettings settings;
        settings.programFolder = home.path();
        settings.workDirectory = home.path();
        settings.link.RetryDelay = 1;
        settings.sessions = 1;
        WorkflowContext context(link, *FStatus, progress, interaction, stop, capabilities, settings, [at = moment] { return at; });
        return workflow.run(context);
    }

    // The record of the last run.
    RecordingStatusSink& status() { return *FStatus; }
    QString text() const { return FStatus ? FStatus->Lines().join(u'\n') : QString(); }

private:
    std::unique_ptr<RecordingStatusSink> FStatus;
};
