/*
 * Runs the "in turn" PLU update. BeforeRun prepares each distinct update file once for the taken
 * rows and keeps it in FUpdates under its path, fetching it by FTP first when fetching is on.
 * ScaleSteps looks up the row's file, runs PluUpdateStep without a fetch, retries once, and
 * records the file on the success or failure list. AfterRun deletes each file that succeeded and
 * never failed.
 */
#include "UpdatePluInTurn.h"

#include "PluUpdateStep.h"

#include "config/LanguageTable.h"
#include "exchange/ShopExchangeHooks.h"
#include "workflow/WorkflowContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

ScaleLoopOptions inTurnOptions()
{
    ScaleLoopOptions options;
    options.rows = ScaleLoopOptions::Rows::Selected;
    options.readCapabilities = true;
    options.startTimeLines = true;
    options.separatorLength = 58;
    options.dayLog = false;
    return options;
}

} // namespace

UpdatePluInTurn::UpdatePluInTurn(ScaleListSnapshot list, ImageSettings settings, std::shared_ptr<ExchangeHooks> exchange)
    : ScaleWorkflow(std::move(list), inTurnOptions())
    , FSettings(std::move(settings))
    , FExchange(exchange ? std::move(exchange) : std::make_shared<ShopExchangeHooks>())
{
}

QString UpdatePluInTurn::updateFileOf(int row, const QString& workDirectory) const
{
    return list().nearestFile(row, ScaleListLayout::ColUpdateFile, workDirectory);
}

bool UpdatePluInTurn::completed() const
{
    // LinkOpened false means the port could not be opened.
    return summary().LinkOpened && !summary().Stopped;
}

void UpdatePluInTurn::note(QStringList& list, const QString& file)
{
    // ScaleSteps calls note, and the mutex serialises changes to the lists it shares.
    std::lock_guard<std::mutex> lock(FListMutex);
    // Empty paths and files already listed are skipped.
    if (!file.isEmpty() && !list.contains(file))
        list.append(file);
}

bool UpdatePluInTurn::BeforeRun(WorkflowContext& context)
{
    // The lists are cleared so a second run of the same object starts fresh.
    FUpdates.clear();
    FSucceeded.clear();
    FFailed.clear();
    FDeleted.clear();
    FExchange->attach(context);
    for (int row = 1; row <= ScaleListLayout::RowCount; ++row) {
        if (!takesRow(list().row(row)))
            continue;
        const QString file = updateFileOf(row, context.workDirectory);
        // Rows naming the same file share one preparation. Rows with no file share the empty-path
        // entry, which carries the missing-file error.
        if (FUpdates.contains(file))
            continue;
        // The fetch result is ignored here; a file that is still missing is reported when
        // PreparedUpdate::run is reached.
        if (FExchange->fetchingOn() && !file.isEmpty())
            FExchange->FtpGet(QFileInfo(file).fileName());
        PreparedUpdate update = PreparedUpdate::prepare(file, FSettings, context.workDirectory);
        for (const QString& problem : std::as_const(update.content.problems))
            context.status.AddLine(problem);
        FUpdates.insert(file, std::move(update));
    }
    return true;
}

StepResult UpdatePluInTurn::ScaleSteps(SessionContext& session, const ScaleVisit& visit)
{
    const QString file = updateFileOf(visit.Row, session.workDirectory);
    const auto found = std::as_const(FUpdates).find(file);
    // Only rows that BeforeRun took have an entry.
    if (found == FUpdates.cend())
        return StepResult::failure("sNoAssignPLUFile");
    const PreparedUpdate& update = *found;
    // The fetch was made once for the run before the first scale.
    const auto step = [&] { return PluUpdateStep::run(session, update, FSettings, *FExchange, false); };
    if (step()) {
        note(FSucceeded, file);
        return StepResult::success();
    }
    // No retry while a stop is requested.
    if (session.stopRequested()) {
        note(FFailed, file);
        return StepResult::failure({});
    }
    session.status.AddLine(GetLangText("sRetry") + QStringLiteral("..."));
    if (step()) {
        note(FSucceeded, file);
        return StepResult::success();
    }
    note(FFailed, file);
    return StepResult::failure({});
}

void UpdatePluInTurn::AfterRun(WorkflowContext&, const RunSummary&)
{
    for (const QString& file : std::as_const(FSucceeded)) {
        // For example, a file that succeeded on row 1 but failed on row 3 stays. A file that
        // cannot be removed stays off the deleted list.
        if (!FFailed.contains(file) && QFile::remove(file))
            FDeleted.append(file);
    }
}
