#pragma once

#include "Clock.h"
#include "Interaction.h"
#include "LinkSettings.h"
#include "StopToken.h"

#include "link/ScaleCapabilities.h"
#include "link/TPBusComm.h"
#include "status/ProgressSink.h"
#include "status/StatusSink.h"

#include <QString>

// Everything a workflow may touch while it runs on the worker thread. It talks to the world only
// through these: the link, the status and progress sinks, the questions, the stop flag.
struct WorkflowContext {
    TPBusComm& link;
    StatusSink& status;
    ProgressSink& progress;
    Interaction& interaction;
    StopToken& stop;
    // Of the scale read last; kept from one run to the next.
    ScaleCapabilities& capabilities;
    LinkSettings linkSettings;
    QString programDirectory; // with a trailing separator
    QString workDirectory; // with a trailing separator
    Clock clock;

    QDateTime now() const { return clock ? clock() : QDateTime::currentDateTime(); }
    bool stopRequested() const { return stop.requested(); }
};
