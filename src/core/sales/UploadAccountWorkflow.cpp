/*
 * Runs the account upload. BeforeRun builds the run's shared AccountUploadRun from the given
 * settings or the run's own, ScaleSteps hands each scale to an AccountTransfer working on it, and
 * AfterRun finishes the run, syncs the central store and closes with the base footer. FRun is only
 * set in BeforeRun, so ScaleSteps and AfterRun depend on it having run first.
 */
#include "UploadAccountWorkflow.h"

#include "AccountTransfer.h"

#include "SalesWriter.h"
#include "central/CentralSync.h"

#include "app/LangFormat.h"
#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "config/SystemSettings.h"
#include "workflow/WorkflowContext.h"

UploadAccountWorkflow::UploadAccountWorkflow(ScaleListSnapshot list, SalesWriter& writer)
    : ScaleWorkflow(std::move(list), loopOptions())
    , FWriter(writer)
{
}

UploadAccountWorkflow::UploadAccountWorkflow(ScaleListSnapshot list, SalesSettings settings, SalesWriter& writer)
    : ScaleWorkflow(std::move(list), loopOptions())
    , FGivenSettings(std::move(settings))
    , FWriter(writer)
{
}

ScaleLoopOptions UploadAccountWorkflow::loopOptions()
{
    ScaleLoopOptions options;
    options.readCapabilities = true;
    options.startTimeLines = true;
    options.footerKey = "sLastUploadAccount";
    return options;
}

bool UploadAccountWorkflow::BeforeRun(WorkflowContext& context)
{
    // emplace replaces any AccountUploadRun left over from an earlier run of this workflow.
    FRun.emplace(FGivenSettings ? *FGivenSettings : SalesSettings::fromRun(context.settings), FWriter);
    QStringList lines;
    const bool ready = FRun->begin(lines);
    for (const QString& line : lines)
        context.status.AddLine(line);
    // When the run cannot begin, the base AfterRun closes it here with its footer and summary
    // before false is returned.
    if (!ready)
        ScaleWorkflow::AfterRun(context, summary());
    return ready;
}

StepResult UploadAccountWorkflow::ScaleSteps(SessionContext& context, const ScaleVisit& visit)
{
    // The lambda passes the session's stop request to the transfer.
    AccountTransfer transfer(context.link, context.status, context.capabilities, *FRun, [&context] { return context.stopRequested(); });
    if (!transfer.run(visit.Texts.address()))
        return StepResult::failure({});
    return StepResult::success();
}

void UploadAccountWorkflow::AfterRun(WorkflowContext& context, const RunSummary& summary)
{
    QString error;
    // A failed finish is shown and marks the closing as failed, yet the central sync and the
    // footer still follow.
    if (!FRun->finish(&error)) {
        context.status.AddLine(GetLangText("sSalesStoreError") + QStringLiteral(": ") + error);
        closingFailed();
    }
    syncCentral(context);
    ScaleWorkflow::AfterRun(context, summary);
}

void UploadAccountWorkflow::syncCentral(WorkflowContext& context)
{
    // No system settings, no settings file or no central section each mean no sync and no status
    // line.
    const IniFile* file = context.settings.system ? context.settings.system->SettingsFile.get() : nullptr;
    const std::optional<CentralSettings> central = file ? CentralSettings::read(*file) : std::nullopt;
    if (!central)
        return;
    CentralSync sync(*central, FWriter);
    sync.setStop([&context] { return context.stopRequested(); }, GetLangText("sStoppedByUser"));
    const CentralSyncResult result = sync.run();
    // reached decides which line is shown: the count sent, or the error with the count still
    // waiting.
    if (result.reached)
        context.status.AddLine(LangFormat("sCentralSent", { QString::number(result.sent) }));
    else
        context.status.AddLine(LangFormat("sCentralWaiting", { result.error, QString::number(result.waiting) }));
}
