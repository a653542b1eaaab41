/*
 * Wires the program update into the scale loop. BeforeRun reads the firmware file once and decides
 * from the scale list and today's date whether the service code is set. ScaleSteps hands each
 * scale to ProgramUpdateSteps without the unlock read. AfterRun writes the footer and, when the
 * options ask for it, the day log. AddProgramFooter writes those closing lines.
 */
#include "ProgramUpdateWorkflow.h"

#include "ProgramUpdateSteps.h"
#include "ServiceCode.h"

#include "app/LangFormat.h"
#include "config/LanguageTable.h"
#include "link/ProgramUpdate.h"
#include "status/StatusText.h"
#include "workflow/WorkflowContext.h"

ProgramUpdateWorkflow::ProgramUpdateWorkflow(ScaleListSnapshot list, QString firmwarePath)
    : ScaleWorkflow(std::move(list), loopOptions())
    , FFirmwarePath(std::move(firmwarePath))
{
}

ScaleLoopOptions ProgramUpdateWorkflow::loopOptions()
{
    ScaleLoopOptions options;
    options.startTimeLines = true;
    options.stepsEndSession = true;
    return options;
}

bool ProgramUpdateWorkflow::BeforeRun(WorkflowContext& context)
{
    QString error;
    // On failure the reader's reason becomes the status line and the run ends before any scale is
    // touched.
    FFirmware = FirmwareImage::read(FFirmwarePath, &error);
    if (!FFirmware) {
        context.status.AddLine(error);
        return false;
    }
    // Decided once per run with the date of the run's start, so a run that crosses midnight keeps
    // its first answer.
    FServiceCode = ServiceCode::isSet(list(), context.now().date());
    return true;
}

StepResult ProgramUpdateWorkflow::ScaleSteps(SessionContext& session, const ScaleVisit& visit)
{
    return ProgramUpdateSteps::run(session, visit, *FFirmware, { .unlock = false, .service = FServiceCode });
}

void ProgramUpdateWorkflow::AfterRun(WorkflowContext& context, const RunSummary&)
{
    AddProgramFooter(context.status, context.now(), true, StatusText::RuleWidth, 2);
    if (options().dayLog)
        context.status.WriteDayLog();
}

void AddProgramFooter(StatusLines& status, const QDateTime& now, bool programInfo, int ruleWidth, int rules)
{
    status.AddLine(QString());
    status.AddLine(QString());
    status.AddLine(GetLangText("sLastUpdate") + QLatin1Char(' ') + StatusText::dateTimeText(now));
    // The scale does not report its program version; both numbers are those the PC sent.
    if (programInfo)
        status.AddLine(FormatIndexed(GetLangText("sProgramInfo"), { QStringLiteral("0"), QString::number(ProgramUpdate::ProgramValue) }));
    // With rules 2 this writes two lines of ruleWidth "*" characters.
    for (int i = 0; i < rules; ++i)
        status.AddLine(QString(ruleWidth, QLatin1Char('*')));
}
