#pragma once

#include "TraceCodeDayMerge.h"

#include "images/ImageSettings.h"
#include "scalelist/ScaleRow.h"
#include "workflow/ScaleWorkflow.h"
#include "workflow/Workflow.h"

#include <QList>

// One trace-code tick: today's files of the trace-code folder (ParamCfg.dat [set]
// "TraceCodeDir") are merged into the selected scales' messages (TraceCodeDayMerge), then every
// selected scale whose record in "Tracecode.db" has new messages not yet received is sent them
// (TraceCodeDownloadWorkflow). Nothing happens when no folder is set.
//
// The desktop program's timer runs it with Report::FailuresOnly: the status window opens only for
// a scale that failed or a file that could not be used, and another program's run makes the tick
// give way without a message. tessra-cli runs it with Report::Everything, the scales' lines as
// every run prints them.
class TraceCodeRun : public Workflow
{
public:
    enum class Report { FailuresOnly, Everything };

    struct Outcome {
        bool directorySet = false;
        TraceCodeDayMerge::Outcome merge;
        // The rows that had new messages to send, and how their scales ended.
        QList<int> rowsToSend;
        RunSummary download;
        // The table could not be read or saved (the reason is in the status text).
        bool tableFailed = false;
    };

    TraceCodeRun(ScaleListSnapshot list, ImageSettings settings, Report report);

    QString name() const override { return QStringLiteral("trace-codes"); }
    // True when every file was merged as it should and every scale sent to ended "O".
    bool run(WorkflowContext& context) override;
    bool quietWhenBusy() const override { return FReport == Report::FailuresOnly; }

    const Outcome& outcome() const { return FOutcome; }

    // The trace-code folder of the program folder's ParamCfg.dat, relative names taken in the
    // program folder; empty when none is set.
    static QString directoryOf(const QString& programFolder);

private:
    ScaleListSnapshot FList;
    ImageSettings FSettings;
    Report FReport;
    Outcome FOutcome;
};
