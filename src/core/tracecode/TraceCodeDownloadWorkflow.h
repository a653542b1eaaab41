#pragma once

#include "TraceCodeTable.h"

#include "images/ImageSettings.h"
#include "workflow/ScaleWorkflow.h"

// The trace-code messages to the scales that have new ones: each row of the list it is given is
// connected, its capabilities are read, MES.USR is built from the ".MSG" file beside the row's
// PLU file, the scale's message area is cleared and MES.USR is sent. A scale that took it gets
// IsNewMsg cleared, IsDownloadSucc set and the DownloadDate of its record; one that did not keeps
// IsNewMsg, so the next tick tries again. The run writes no footer and no day's log: it comes
// back every few seconds, and only a scale that failed is worth a line.
class TraceCodeDownloadWorkflow : public ScaleWorkflow
{
public:
    static constexpr int RetryInterval = 800;
    static constexpr int RetryCount = 10;

    // list holds selected only the rows to send to; table outlives the run and is changed only
    // as each scale ends (one scale at a time).
    TraceCodeDownloadWorkflow(ScaleListSnapshot list, ImageSettings settings, TraceCodeTable& table);

    QString name() const override { return QStringLiteral("trace-codes"); }
    // A record changed in the last run: the table is to be saved.
    bool tableChanged() const { return FTableChanged; }

protected:
    void PrepareLink(TPBusComm& link) override;
    StepResult ScaleSteps(SessionContext& session, const ScaleVisit& visit) override;
    void ScaleFinished(WorkflowContext& context, const ScaleVisit& visit, StatusSink::RowState state) override;
    void AfterRun(WorkflowContext& context, const RunSummary& summary) override;

private:
    ImageSettings FSettings;
    TraceCodeTable& FTable;
    bool FTableChanged = false;
};
