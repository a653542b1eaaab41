/*
 * Runs "Download PLU" one scale at a time through PluRunWorkflow. For each visit it finds the
 * row's PLU file and fetches it when fetching is on. A ".TXT" source first has the second file
 * merged in, under a per-file lock shared by the sessions. Then the PLU images are built, the
 * scale's PLU areas are cleared with a longer retry interval, and the images are sent with
 * announcement. The whole step goes through withRetry, and only a success moves the source file to
 * the done directory.
 */
#include "DownloadPluWorkflow.h"

#include "AnnouncedSend.h"
#include "DownloadWorkflow.h"
#include "ImageSender.h"
#include "ImageTable.h"
#include "PluPreparation.h"
#include "ScaleImageTarget.h"

#include "config/LanguageTable.h"
#include "config/SystemSettings.h"
#include "images/DataText.h"
#include "images/ImageBuildError.h"
#include "images/ImageFile.h"
#include "images/LfzkList.h"
#include "images/MessageImage.h"
#include "images/SiblingFile.h"
#include "workflow/WorkflowContext.h"

#include <QDir>
#include <QFileInfo>

DownloadPluWorkflow::DownloadPluWorkflow(ScaleListSnapshot list, ImageSettings settings, PluRunOptions options)
    : PluRunWorkflow(std::move(list), std::move(settings), std::move(options), "sLastDownloadPLU",
                     ExchangeHooks::Program::BeforeDownloadPlu, false)
{
}

QString DownloadPluWorkflow::pluFileOf(int row, const QString& workDirectory) const
{
    return rowFile(row, ScaleListLayout::ColPluFile, "DPLU", workDirectory);
}

QString DownloadPluWorkflow::secondFileOf(int row, const QString& workDirectory, const QByteArray& city) const
{
    // The city is compared as exact bytes, so only the upper-case name selects the update-file
    // cell of row 1.
    if (city == "SZECHWAN") {
        const QString first = nearestCellFile(1, ScaleListLayout::ColUpdateFile, workDirectory);
        if (!first.isEmpty())
            return first;
    }
    return rowFile(row, ScaleListLayout::ColHotkeyFile, "HK", workDirectory);
}

void DownloadPluWorkflow::PrepareLink(TPBusComm& link)
{
    link.setRetryCount(DownloadWorkflow::RetryCount);
}

int DownloadPluWorkflow::LfzkTableSize(SessionContext&) const
{
    // The LFZK table size is 0 unless the Chinese language code is in use.
    return FSettings.chinese() ? static_cast<int>(LfzkList::load(FSettings).size()) : 0;
}

bool DownloadPluWorkflow::appendSecondFile(SessionContext& session, const QString& source, const QString& second) const
{
    // When there is no second file, or it is not a file, there is nothing to append, and the step
    // goes on.
    if (second.isEmpty() || !QFileInfo(second).isFile())
        return true;
    try {
        const QString kept = SiblingFile::withExtension(source, QStringLiteral("tmp"));
        QByteArray original;
        // The ".tmp" file holds the source as it was before any merge. The first run creates it,
        // and every later run starts from it, so the second file's lines appear only once.
        if (QFileInfo(kept).isFile()) {
            original = DataText::readFile(kept);
        } else {
            original = DataText::readFile(source);
            ImageFile::save(kept, original);
        }
        QByteArray combined = original;
        // A line break is added only when the original does not already end with one, so the
        // second file's first line starts on a line of its own. An empty original gets no break.
        if (!combined.isEmpty() && !combined.endsWith('\n') && !combined.endsWith('\r'))
            combined += "\r\n";
        combined += DataText::readFile(second);
        ImageFile::saveIfChanged(source, combined);
    } catch (const ImageBuildError& error) {
        session.status.AddLine(error.message());
        return false;
    }
    return true;
}

bool DownloadPluWorkflow::clearTables(SessionContext& session) const
{
    TPBusComm& link = session.link;
    ImageSender sender(link, session.capabilities, FSettings.address, ImageSet(), nullptr);
    // The retry interval is multiplied for the clear and restored afterwards, so the sends that
    // follow use the normal interval.
    const int interval = link.retryInterval();
    link.setRetryInterval(interval * DownloadWorkflow::ClearIntervalFactor);
    const int messageBase = MessageImage(FSettings, imageTargetOf(session.capabilities), {}).effectiveMessageBase();
    // The second argument is true for every PLU class except Plu1024.
    const bool ok = sender.clearPluAreas(messageBase, session.capabilities.pluClass != ScaleCapabilities::Plu1024);
    link.setRetryInterval(interval);
    return ok;
}

bool DownloadPluWorkflow::downloadPlu(SessionContext& session, const ScaleVisit& visit, const QString& source)
{
    // When fetching is on, failing to fetch the PLU file ends the step. The result of the ".MSG"
    // fetch that follows is ignored.
    if (exchange().fetchingOn() && !exchange().FtpGet(QFileInfo(source).fileName())) {
        session.status.AddLine(GetLangText("sNoAssignPLUFile") + QLatin1Char(' ') + QDir::toNativeSeparators(source));
        return false;
    }
    if (exchange().fetchingOn())
        exchange().FtpGet(QFileInfo(SiblingFile::withExtension(source, QStringLiteral("MSG"))).fileName());
    // The status line includes the path only when a name was found; an empty name yields the bare
    // message.
    if (source.isEmpty() || !QFileInfo(source).isFile()) {
        QString line = GetLangText("sNoAssignPLUFile");
        if (!source.isEmpty())
            line += QLatin1Char(' ') + QDir::toNativeSeparators(source);
        session.status.AddLine(line);
        return false;
    }
    session.status.AddLine(GetLangText("sPreparePluData"));
    if (QFileInfo(source).suffix().compare(QLatin1String("TXT"), Qt::CaseInsensitive) == 0) {
        const QString second = secondFileOf(visit.Row, session.workDirectory, session.settings.system->City);
        // The merge is locked on the source path, so two sessions sharing one PLU file never merge
        // into it at the same time.
        const bool appended = session.prepared.exclusive(source, [&] { return appendSecondFile(session, source, second); });
        if (!appended)
            return false;
    }
    const PluPreparation built = PluPreparation::build(source, FSettings, imageTargetOf(session.capabilities), session.status);
    if (!built.Ok)
        return false;
    if (!clearTables(session)) {
        session.status.AddLine(GetLangText("sCommunicateError"));
        return false;
    }
    QList<int> indexes { ImageTable::Index::Plu, ImageTable::Index::Message };
    // The user font and its index go out only under the Chinese language code and only when
    // fullCode is off.
    if (FSettings.chinese() && !FSettings.fullCode)
        indexes << ImageTable::Index::UserFont << ImageTable::Index::UserIndex;
    return sendAnnounced(session, FSettings.address, *built.Images, indexes, "sDownload");
}

StepResult DownloadPluWorkflow::ScaleSteps(SessionContext& session, const ScaleVisit& visit)
{
    reached(visit.Row);
    const QString source = pluFileOf(visit.Row, session.workDirectory);
    // A failure carries no message key, because downloadPlu has already written its own status
    // line.
    if (!withRetry(session, [&] { return downloadPlu(session, visit, source); }))
        return StepResult::failure({});
    moveToDoneDirectory(session, source);
    return StepResult::success();
}
