/*
 * Prepares each distinct price file once before any scale is visited, then sends each scale the
 * price-update image built from its row's file. PrepareRun fills FUpdates, keyed by the path
 * priceFileOf returns. For each file it fetches it by FTP when fetching is on, reports its
 * problems and merges its prices into the main ".TXP" file. ScaleSteps later looks up the same key
 * for the visited row. updatePrices builds the image through session.prepared, once per read file
 * and target kind, so sessions sharing a file share one build.
 */
#include "UpdatePriceWorkflow.h"

#include "AnnouncedSend.h"
#include "ImageTable.h"
#include "ScaleImageTarget.h"

#include "config/LanguageTable.h"
#include "images/ImageBuildError.h"
#include "images/ImageFile.h"
#include "images/UpdateImages.h"
#include "workflow/WorkflowContext.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr char NoFileKey[] = "sNoAssignPLUFile";

} // namespace

UpdatePriceWorkflow::UpdatePriceWorkflow(ScaleListSnapshot list, ImageSettings settings, PluRunOptions options)
    : PluRunWorkflow(std::move(list), std::move(settings), std::move(options), "sLastUpdatePrice", ExchangeHooks::Program::BeforeUpdate, true)
{
}

QString UpdatePriceWorkflow::priceFileOf(int row, const QString& workDirectory) const
{
    // PrepareRun stores under this result and ScaleSteps looks it up by this result, so both must
    // get the same path for a row.
    return rowFile(row, ScaleListLayout::ColUpdateFile, "UPLU", workDirectory);
}

bool UpdatePriceWorkflow::PrepareRun(WorkflowContext& context)
{
    // Cleared so a second run of the same workflow does not find the files prepared by the run
    // before.
    FUpdates.clear();
    for (int row = 1; row <= ScaleListLayout::RowCount; ++row) {
        if (!takesRow(list().row(row)))
            continue;
        const QString file = priceFileOf(row, context.workDirectory);
        // Rows that share a price file are prepared once, so the merge into its main file also
        // happens only once.
        if (FUpdates.contains(file))
            continue;
        // Only the file name goes to the fetch; an empty path (no file for the row) fetches
        // nothing.
        if (exchange().fetchingOn() && !file.isEmpty())
            exchange().FtpGet(QFileInfo(file).fileName());
        PreparedUpdate update = PreparedUpdate::prepare(file, FSettings, context.workDirectory);
        for (const QString& problem : std::as_const(update.content.problems))
            context.status.AddLine(problem);
        update.mergeIntoMain(TxpMerge::Mode::Price, FSettings, context.status);
        // A file with problems or a failed merge is still stored and its prices are still sent;
        // the run is only flagged.
        if (!update.content.problems.isEmpty() || !update.mergeError.isEmpty())
            inputProblems();
        FUpdates.insert(file, std::move(update));
    }
    return true;
}

bool UpdatePriceWorkflow::updatePrices(SessionContext& session, const PreparedUpdate& update)
{
    session.status.AddLine(GetLangText("sUpdateTXP") + QStringLiteral("..."));
    if (!update.mergeError.isEmpty())
        session.status.AddLine(GetLangText("sUpdateTXP") + QStringLiteral("...") + GetLangText("sError") + QLatin1Char(' ') + update.mergeError);
    session.status.AddLine(GetLangText("sPreparePriceUpdateData"));
    const ImageTarget target = imageTargetOf(session.capabilities);
    // The cache key holds only the read file and whether the target is Plu1024, so each such pair
    // is built once across all sessions.
    const bool plain = target.pluClass == PluClass::Plu1024;
    try {
        const std::shared_ptr<const QByteArray> image
            = session.prepared.once<QByteArray>(QStringLiteral("price-update|%1|%2").arg(update.read).arg(plain), [&] {
                  QByteArray built = UpdateImages::priceUpdate(update.content.plus, FSettings, target);
                  // The PLU.USR copy is written under an exclusive hold, so two builds for
                  // different keys never write it at the same time.
                  session.prepared.exclusive(QStringLiteral("PLU.USR"), [&] { ImageFile::saveIfChanged(FSettings.imagePath(QStringLiteral("PLU.USR")), built); });
                  return built;
              });
        ImageSet images;
        images.insert(ImageTable::Index::Plu, *image);
        return sendAnnounced(session, FSettings.address, images, { ImageTable::Index::Plu }, "sUpdate");
    } catch (const ImageBuildError& error) {
        session.status.AddLine(error.message());
        return false;
    }
}

StepResult UpdatePriceWorkflow::ScaleSteps(SessionContext& session, const ScaleVisit& visit)
{
    reached(visit.Row);
    const auto found = std::as_const(FUpdates).find(priceFileOf(visit.Row, session.workDirectory));
    // A missing entry, an empty name or a file no longer on disk ends the whole run, not just this
    // scale.
    if (found == FUpdates.cend() || found->file.isEmpty() || !QFileInfo(found->file).isFile()) {
        const QString file = found == FUpdates.cend() ? QString() : found->file;
        session.interaction.ShowMessage(Interaction::Kind::Warning, QStringLiteral("TESSRA"),
                                        GetLangText(NoFileKey) + (file.isEmpty() ? QString() : QLatin1Char(' ') + QDir::toNativeSeparators(file)));
        return StepResult::fatal(NoFileKey);
    }
    const PreparedUpdate& update = *found;
    // An unusable file (failed conversion, no file assigned) refuses only this scale.
    if (!update.usable()) {
        session.status.AddLine(update.error);
        return StepResult::refused();
    }
    if (!withRetry(session, [&] { return updatePrices(session, update); }))
        return StepResult::failure({});
    // The price file is moved only after a successful send.
    moveToDoneDirectory(session, update.file);
    return StepResult::success();
}
