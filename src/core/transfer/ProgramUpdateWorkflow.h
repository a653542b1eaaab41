#pragma once

#include "FirmwareImage.h"

#include "workflow/ScaleWorkflow.h"

#include <QString>

#include <optional>

// "Update program": a new program file written into every selected scale. The file is read once
// before any scale is touched (a file that is missing, unreadable or empty ends the run with its
// reason). Per scale: the service step when the service code is set, update mode, the pages
// from 32 on, update mode left (ProgramUpdateSteps); the scale then restarts, so there is no
// disconnect. The run closes with "sLastUpdate" and the date and time, the "sProgramInfo" line
// and two lines of "*".
class ProgramUpdateWorkflow : public ScaleWorkflow
{
public:
    ProgramUpdateWorkflow(ScaleListSnapshot list, QString firmwarePath);

    QString name() const override { return QStringLiteral("update-program"); }

    static ScaleLoopOptions loopOptions();

protected:
    bool BeforeRun(WorkflowContext& context) override;
    StepResult ScaleSteps(SessionContext& session, const ScaleVisit& visit) override;
    void AfterRun(WorkflowContext& context, const RunSummary& summary) override;

private:
    QString FFirmwarePath;
    std::optional<FirmwareImage> FFirmware;
    bool FServiceCode = false;
};

// The closing lines of a run that wrote programs: two empty lines, "sLastUpdate" with the date
// and time, the "sProgramInfo" line when asked, and the rule of "*" lines.
void AddProgramFooter(StatusLines& status, const QDateTime& now, bool programInfo, int ruleWidth, int rules);
