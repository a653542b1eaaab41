/*
 * Runs "Update PLU" on top of PluRunWorkflow. PrepareRun builds FUpdates once per distinct file,
 * in this order per file: fetch, prepare, merge into the main file unless automatic, and flag
 * input problems. ScaleSteps runs the PLU step and then the message update, each through
 * withRetry, and moves the file to the done directory between them. In automatic mode every row
 * maps to the one fixed file in the work directory, so FUpdates holds a single entry.
 */
#include "UpdatePluWorkflow.h"

#include "MessageUpdate.h"
#include "PluUpdateStep.h"

#include "config/LanguageTable.h"
#include "config/SystemSettings.h"
#include "images/LfzkList.h"
#include "workflow/WorkflowContext.h"

#include <QDir>
#include <QFileInfo>

UpdatePluWorkflow::UpdatePluWorkflow(ScaleListSnapshot list, ImageSettings settings, PluRunOptions options, bool automatic)
    : PluRunWorkflow(std::move(list), std::move(settings), std::move(options), "sLastUpdatePLU", ExchangeHooks::Program::BeforeUpdate, true)
    , FAutomatic(automatic)
{
}

QString UpdatePluWorkflow::updateFileOf(int row, const QString& workDirectory) const
{
    // Every row gets the same path, which is why PrepareRun checks it through row 1 alone.
    if (FAutomatic)
        return QDir(workDirectory).filePath(QLatin1String(AutomaticFileName));
    return rowFile(row, ScaleListLayout::ColUpdateFile, "UPLU", workDirectory);
}

int UpdatePluWorkflow::LfzkTableSize(SessionContext&) const
{
    // The LFZK table matters only under the Chinese language code. Otherwise its size is 0.
    return FSettings.chinese() ? static_cast<int>(LfzkList::load(FSettings).size()) : 0;
}

bool UpdatePluWorkflow::PrepareRun(WorkflowContext& context)
{
    FUpdates.clear();
    // FUpdates is already cleared when this refusal returns false.
    if (context.settings.system->City == "SZECHWAN")
        return false;
    // A missing automatic file writes its line and ends the run before any row, while still
    // returning true.
    if (FAutomatic && !QFileInfo(updateFileOf(1, context.workDirectory)).isFile()) {
        context.status.AddLine(GetLangText("sNoAssignPLUFile") + QLatin1Char(' ')
                               + QDir::toNativeSeparators(updateFileOf(1, context.workDirectory)));
        endBeforeRows();
        return true;
    }
    for (int row = 1; row <= ScaleListLayout::RowCount; ++row) {
        if (!takesRow(list().row(row)))
            continue;
        const QString file = updateFileOf(row, context.workDirectory);
        if (FUpdates.contains(file))
            continue;
        // Unlike the in-turn update, a failed fetch here ends the whole run before any scale.
        if (exchange().fetchingOn() && !file.isEmpty() && !exchange().FtpGet(QFileInfo(file).fileName())) {
            context.status.AddLine(GetLangText("sNoAssignPLUFile") + QLatin1Char(' ') + QDir::toNativeSeparators(file));
            endBeforeRows();
            return true;
        }
        PreparedUpdate update = PreparedUpdate::prepare(file, FSettings, context.workDirectory, FAutomatic);
        for (const QString& problem : std::as_const(update.content.problems))
            context.status.AddLine(problem);
        // "autowri.txm" holds the changes of a watched PLU file, which is the shop's main file itself.
        if (!FAutomatic)
            update.mergeIntoMain(TxpMerge::Mode::Whole, FSettings, context.status);
        // Any conversion problem or merge error is reported through inputProblems, but the file is
        // still kept for sending.
        if (!update.content.problems.isEmpty() || !update.mergeError.isEmpty())
            inputProblems();
        FUpdates.insert(file, std::move(update));
    }
    return true;
}

StepResult UpdatePluWorkflow::ScaleSteps(SessionContext& session, const ScaleVisit& visit)
{
    // The row is marked as reached before the lookup, so a row with no prepared file counts too.
    reached(visit.Row);
    const auto found = std::as_const(FUpdates).find(updateFileOf(visit.Row, session.workDirectory));
    if (found == FUpdates.cend())
        return StepResult::failure("sNoAssignPLUFile");
    const PreparedUpdate& update = *found;
    if (!withRetry(session, [&] { return PluUpdateStep::run(session, update, FSettings, exchange(), false); }))
        return StepResult::failure({});
    // The move happens after the PLU step succeeds and before the message update.
    moveToDoneDirectory(session, update.file);
    if (!withRetry(session, [&] { return MessageUpdate::run(session, update.file, FSettings, exchange()); }))
        return StepResult::failure({});
    return StepResult::success();
}
