#pragma once

#include "Clock.h"
#include "Interaction.h"
#include "LinkSettings.h"
#include "RunPreparation.h"
#include "RunSettings.h"
#include "StopToken.h"

#include "link/ScaleCapabilities.h"
#include "link/TPBusComm.h"
#include "status/ProgressSink.h"
#include "status/StatusSink.h"

#include <QString>

#include <functional>
#include <memory>

// Everything a run may touch: it talks to the world only through these: the link, the status
// and progress sinks, the questions, the stop flag, the run's settings. One per run, made by the
// WorkflowRunner (or a test) on the thread that runs the workflow.
struct WorkflowContext {
    using LinkFactory = std::function<std::unique_ptr<TPBusComm>()>;

    WorkflowContext(TPBusComm& link, StatusSink& status, ProgressSink& progress, Interaction& interaction, StopToken& stop,
                    ScaleCapabilities& capabilities, const RunSettings& settings, Clock clock = {})
        : link(link)
        , status(status)
        , progress(progress)
        , interaction(interaction)
        , stop(stop)
        , capabilities(capabilities)
        , settings(settings)
        , clock(std::move(clock))
    {
    }
    WorkflowContext(const WorkflowContext&) = delete;
    WorkflowContext& operator=(const WorkflowContext&) = delete;

    // The run's own link, used on the run's thread (by the one session of a run that visits the
    // scales one after another, and by runs that are not scale workflows).
    TPBusComm& link;
    StatusSink& status;
    ProgressSink& progress;
    // Questions from the run's sessions reach it one at a time.
    Interaction& interaction;
    StopToken& stop;
    // Of the scale read last; kept from one run to the next.
    ScaleCapabilities& capabilities;
    const RunSettings& settings;
    const LinkSettings& linkSettings = settings.link;
    const QString& programDirectory = settings.programFolder; // with a trailing separator
    const QString& workDirectory = settings.workDirectory; // with a trailing separator
    Clock clock;
    // Makes the link of each further session, on the session's thread (null: a plain TPBusComm).
    LinkFactory newLink;
    // The run's work shared by its sessions.
    RunPreparation prepared;

    QDateTime now() const { return clock ? clock() : QDateTime::currentDateTime(); }
    bool stopRequested() const { return stop.requested(); }
};

// What a workflow's steps may touch while they serve one scale: the session's own link, the
// scale's report and capabilities, and what the run's sessions share and may safely share (the
// run's settings, its questions one at a time, the stop flag, the shared preparation). Steps of
// sessions running at once get contexts of their own; none of them reaches another's link or
// report.
struct SessionContext {
    TPBusComm& link;
    // The scale's report: its lines go to its own block.
    StatusLines& status;
    // The capabilities of this scale, read right after the connect (when the run reads them).
    ScaleCapabilities& capabilities;
    const RunSettings& settings;
    Interaction& interaction;
    // The progress window of the run (its counters are the run's, not a scale's).
    ProgressSink& progress;
    const StopToken& stop;
    RunPreparation& prepared;
    Clock clock;
    const QString& programDirectory = settings.programFolder;
    const QString& workDirectory = settings.workDirectory;

    QDateTime now() const { return clock ? clock() : QDateTime::currentDateTime(); }
    bool stopRequested() const { return stop.requested(); }
};
