#pragma once

#include "AccountUploadRun.h"
#include "SalesSettings.h"

#include "workflow/ScaleWorkflow.h"

class SalesWriter;

// "Upload account" (UploadNewAccountInTurn): every selected scale is connected, its capabilities
// are read and its whole account is read, stored in the sales database, written to salelist.txt
// and salelist.xls in the work folder, and only then cleared on the scale (see AccountTransfer).
// The run's account files start empty and also receive the sales that an earlier run stored but
// never put into finished files. The run closes with "sLastUploadAccount", the date and time and
// two lines of "*", and is saved to the day's log.
class UploadAccountWorkflow : public ScaleWorkflow
{
public:
    // writer is the program's one sales writer; it outlives the run.
    UploadAccountWorkflow(ScaleListSnapshot list, SalesSettings settings, SalesWriter& writer);

    QString name() const override { return QStringLiteral("upload-account"); }

    static ScaleLoopOptions loopOptions();

protected:
    bool BeforeRun(WorkflowContext& context) override;
    StepResult ScaleSteps(SessionContext& session, const ScaleVisit& visit) override;
    void AfterRun(WorkflowContext& context, const RunSummary& summary) override;

private:
    AccountUploadRun FRun;
};
