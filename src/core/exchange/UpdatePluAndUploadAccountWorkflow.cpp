/*
 * Chains three parts into one status run: the account upload, the TCP/IP exchange with the shop
 * server, then the PLU update. Each part gets its own WorkflowContext from partContext, and every
 * part writes through one PartsStatusSink. The exchange and the update run only after an upload
 * that opened the link and was not stopped. mergeSummaries then folds the parts' summaries and the
 * exchange result into FSummary, which run() reports.
 */
#include "UpdatePluAndUploadAccountWorkflow.h"

#include "ExchangeSettings.h"
#include "IPExchangeData.h"

#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "config/SystemSettings.h"
#include "status/PartsStatusSink.h"
#include "workflow/WorkflowContext.h"

#include <QHash>

namespace {

// A context of the run's own for one part: the same link, questions, stop flag and settings, the
// part's status going through the combined run's sink, its own shared preparation.
std::unique_ptr<WorkflowContext> partContext(WorkflowContext& run, StatusSink& status)
{
    // A fresh context per part keeps each part's preparation separate while sharing the link, stop
    // flag and settings; newLink is copied because the constructor does not take it.
    auto part = std::make_unique<WorkflowContext>(run.link, status, run.progress, run.interaction, run.stop, run.capabilities, run.settings,
                                                  run.clock);
    part->newLink = run.newLink;
    return part;
}

} // namespace

UpdatePluAndUploadAccountWorkflow::UpdatePluAndUploadAccountWorkflow(ScaleListSnapshot list, ImageSettings settings, SalesWriter& writer,
                                                                     std::shared_ptr<ExchangeHooks> exchange)
    : FWriter(writer)
    , FUpload(list, writer)
    , FUpdate(std::move(list), std::move(settings), std::move(exchange))
{
}

bool UpdatePluAndUploadAccountWorkflow::run(WorkflowContext& context)
{
    FUpdateRan = false;
    context.status.BeginRun();
    PartsStatusSink status(context.status);

    FUpload.run(*partContext(context, status));
    const RunSummary& uploaded = FUpload.summary();
    bool exchangeFailed = false;
    // Both the exchange and the update depend on the upload having opened the link without a stop.
    if (uploaded.LinkOpened && !uploaded.Stopped && !context.stopRequested()) {
        exchangeFailed = !exchange(context, status);
        // A failed exchange does not hold back the update; only a stop does.
        if (!context.stopRequested()) {
            FUpdate.run(*partContext(context, status));
            FUpdateRan = true;
        }
    }

    context.status.AddRunFooter(GetLangText("sLastUpdatePLUAndUploadAccount"));
    context.status.WriteDayLog();
    mergeSummaries(exchangeFailed, context.stopRequested());
    return FSummary.allDone();
}

bool UpdatePluAndUploadAccountWorkflow::exchange(WorkflowContext& context, StatusLines& status)
{
    const SystemSettings& system = *context.settings.system;
    IPExchangeData exchange(ExchangeSettings::read(*system.SettingsFile), context.workDirectory, &FWriter, system.DecimalPosition, status,
                            &context.stop);
    const IPExchangeData::Outcome outcome = exchange.run();
    // A switched-off exchange counts as success, so only Failed or Stopped marks the exchange as
    // failed.
    return outcome == IPExchangeData::Outcome::Off || outcome == IPExchangeData::Outcome::Done;
}

void UpdatePluAndUploadAccountWorkflow::mergeSummaries(bool exchangeFailed, bool stopped)
{
    FSummary = FUpload.summary();
    // A stop requested after the parts finished still marks the whole run as stopped.
    FSummary.Stopped = FSummary.Stopped || stopped;
    FSummary.ClosingFailed = FSummary.ClosingFailed || exchangeFailed;
    if (!FUpdateRan)
        return;
    const RunSummary& updated = FUpdate.summary();
    FSummary.Stopped = FSummary.Stopped || updated.Stopped;
    FSummary.Ended = FSummary.Ended || updated.Ended;
    FSummary.ClosingFailed = FSummary.ClosingFailed || updated.ClosingFailed;
    QHash<int, StatusSink::RowState> updateMarks;
    for (const auto& [row, mark] : updated.Results)
        updateMarks.insert(row, mark);
    // A row the upload finished takes the update's mark, so upload Done plus update Failed gives
    // Failed; a row the update did not report keeps Done, and a failed upload mark stays as it is.
    for (auto& [row, mark] : FSummary.Results) {
        if (mark == StatusSink::RowState::Done)
            mark = updateMarks.value(row, mark);
    }
}
