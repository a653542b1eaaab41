#pragma once

#include "workflow/ScaleWorkflow.h"

// "Upload security log": every selected scale is connected (its capabilities are not read) and
// its security log page is read; each event becomes one line of the scale's block in the status
// window (SecurityLog::lines). Nothing is written to the scale. The run closes with
// "sLastUploadSecurityLog", the date and time and two lines of "*", and goes to the day's log.
class SecurityLogWorkflow : public ScaleWorkflow
{
public:
    explicit SecurityLogWorkflow(ScaleListSnapshot list);

    QString name() const override { return QStringLiteral("security-log"); }

    static ScaleLoopOptions loopOptions();

protected:
    StepResult ScaleSteps(SessionContext& session, const ScaleVisit& visit) override;
};
