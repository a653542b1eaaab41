#pragma once

#include "AccountUploadRun.h"
#include "SalesSettings.h"

#include "workflow/ScaleWorkflow.h"

#include <optional>

class SalesWriter;

// "Upload account" (UploadNewAccountInTurn): every selected scale is connected, its capabilities
// are read and its whole account is read, stored in the sales database, written to salelist.txt
// and salelist.xls in the work folder, and only then cleared on the scale (see AccountTransfer).
// The run's account files start empty and also receive the sales that an earlier run stored but
// never put into finished files. The run closes with "sLastUploadAccount", the date and time and
// two lines of "*", and is saved to the day's log.
//
// With a central store in SYSTEM.CFG [Central] the run then sends it the sales it has not
// confirmed, and says how many went or, when the store cannot be reached, how many wait. The
// run's result never depends on the central store: the scales are cleared by then.
class UploadAccountWorkflow : public ScaleWorkflow
{
public:
    // writer is the program's one sales writer; it outlives the run. The run's sales settings
    // come from its own snapshot of SYSTEM.CFG, or are the ones given.
    UploadAccountWorkflow(ScaleListSnapshot list, SalesWriter& writer);
    UploadAccountWorkflow(ScaleListSnapshot list, SalesSettings settings, SalesWriter& writer);

    QString name() const override { return QStringLiteral("upload-account"); }

    static ScaleLoopOptions loopOptions();

protected:
    bool BeforeRun(WorkflowContext& context) override;
    StepResult ScaleSteps(SessionContext& session, const ScaleVisit& visit) override;
    void AfterRun(WorkflowContext& context, const RunSummary& summary) override;

private:
    void syncCentral(WorkflowContext& context);

    std::optional<SalesSettings> FGivenSettings;
    SalesWriter& FWriter;
    // What the scales of the run share; made anew by each run.
    std::optional<AccountUploadRun> FRun;
};
