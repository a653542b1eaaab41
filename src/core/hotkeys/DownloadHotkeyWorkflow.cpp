/*
 * Builds and sends each scale's hotkey image from its key file. A machine's task run restricts the
 * loop to one address and records the task's result. ScaleSteps finds the key file and builds the
 * image, saves a copy for inspection and sends the image; for a machine run it then moves the key
 * file to the done directory. FReached and FTaskResult are shared between sessions and
 * ScaleFinished under FResultMutex. BeforeRun resets them, so a repeated run starts as not run.
 */
#include "DownloadHotkeyWorkflow.h"

#include "HotkeyImage.h"
#include "HotkeyKeys.h"

#include "config/DataFileError.h"
#include "config/LanguageTable.h"
#include "images/ImageFile.h"
#include "scalelist/DoneDirectory.h"
#include "scalelist/TFerrumMachine.h"
#include "scalelist/TFerrumTask.h"
#include "transfer/ImageSender.h"
#include "transfer/ImageTable.h"
#include "transfer/ScaleImageTarget.h"
#include "workflow/WorkflowContext.h"

#include <QDir>
#include <QFileInfo>

DownloadHotkeyWorkflow::DownloadHotkeyWorkflow(ScaleListSnapshot list, ImageSettings settings, bool hotkeyFunctions, QByteArray machineAddress)
    : ScaleWorkflow(std::move(list), loopOptions(machineAddress))
    , FSettings(std::move(settings))
    , FHotkeyFunctions(hotkeyFunctions)
    , FMachineAddress(std::move(machineAddress))
    , FTaskResult(TFerrumTask::ResultNotRun)
{
}

ScaleLoopOptions DownloadHotkeyWorkflow::loopOptions(const QByteArray& machineAddress)
{
    ScaleLoopOptions options;
    options.readCapabilities = true;
    options.startTimeLines = true;
    options.onlyAddress = machineAddress;
    return options;
}

qint32 DownloadHotkeyWorkflow::taskResult() const
{
    std::lock_guard<std::mutex> lock(FResultMutex);
    return FTaskResult;
}

bool DownloadHotkeyWorkflow::BeforeRun(WorkflowContext&)
{
    std::lock_guard<std::mutex> lock(FResultMutex);
    FReached = false;
    FTaskResult = TFerrumTask::ResultNotRun;
    return true;
}

// Only a machine run keeps a result. A row that is not Done counts as failed when ScaleSteps had
// started on it, otherwise as no connection.
void DownloadHotkeyWorkflow::ScaleFinished(WorkflowContext&, const ScaleVisit&, StatusSink::RowState state)
{
    if (FMachineAddress.isEmpty())
        return;
    std::lock_guard<std::mutex> lock(FResultMutex);
    if (state == StatusSink::RowState::Done)
        FTaskResult = TFerrumTask::ResultDone;
    else
        FTaskResult = FReached ? TFerrumTask::ResultFailed : TFerrumTask::ResultNoConnection;
}

QString DownloadHotkeyWorkflow::keyFileOf(int row, const QString& workDirectory) const
{
    // Per-scale files take precedence over the list's hotkey and PLU columns.
    if (list().PerScaleFiles)
        return TFerrumMachine::perScaleFileName(list().ProgramDirectory, "HK", list().row(row).address());
    const QString hotkeyFile = list().nearestFile(row, ScaleListLayout::ColHotkeyFile, workDirectory);
    if (!hotkeyFile.isEmpty())
        return hotkeyFile;
    const QString pluFile = list().nearestFile(row, ScaleListLayout::ColPluFile, workDirectory);
    if (pluFile.isEmpty())
        return {};
    const QFileInfo plu(pluFile);
    // completeBaseName drops only the last suffix: "Work/shop.a.txt" gives "Work/shop.a.KEY".
    return plu.dir().filePath(plu.completeBaseName() + QStringLiteral(".KEY"));
}

StepResult DownloadHotkeyWorkflow::ScaleSteps(SessionContext& session, const ScaleVisit& visit)
{
    {
        std::lock_guard<std::mutex> lock(FResultMutex);
        // The flag is set under the lock because ScaleFinished reads it, possibly from another
        // thread.
        FReached = true;
    }
    const QString keyFile = keyFileOf(visit.Row, session.workDirectory);
    if (keyFile.isEmpty() || !QFileInfo::exists(keyFile)) {
        QString line = GetLangText("sHotkeyFileNotExist");
        // The path is appended only when one was found, so a row with no file names gets the bare
        // message.
        if (!keyFile.isEmpty())
            line += QLatin1Char(' ') + QDir::toNativeSeparators(keyFile);
        session.status.AddLine(line);
        return StepResult::refused();
    }
    session.status.AddLine(GetLangText("sPrepareHotkeyData") + QStringLiteral("..."));
    QByteArray image;
    try {
        // An empty path makes keyListOf skip the hotkey functions of the sales database.
        const QString functions = FHotkeyFunctions ? FSettings.programFolder + QStringLiteral("DB/TESSRA.db") : QString();
        const HotkeyKeys::KeyList keys = HotkeyKeys::keyListOf(keyFile, functions);
        image = HotkeyImage::build(keys, imageTargetOf(session.capabilities).pluClass, FSettings.lfcodeLen, keyFile);
    } catch (const DataFileError& error) {
        session.status.AddLine(error.message());
        return StepResult::refused();
    }
    // The file is for people and tools to look at; the scale is sent the bytes built here.
    const QString path = FSettings.imagePath(QLatin1String(HotkeyImage::FileName));
    try {
        // Sessions share the saved file, so writes to it are serialised by path. A failed save is
        // only reported and the send still goes ahead.
        session.prepared.exclusive(path, [&] { ImageFile::saveIfChanged(path, image); });
    } catch (const DataFileError& error) {
        session.status.AddLine(error.message());
    }

    session.status.AddLine(GetLangText("sDownloadHotkey"));
    ImageSet images;
    images.insert(ImageTable::Index::Hotkey, image);
    ImageSender sender(session.link, session.capabilities, FSettings.address, images, &session.status);
    const ImageSender::Result sent = sender.sendImage(ImageTable::Index::Hotkey);
    if (!sent.Ok) {
        if (!sent.Problem.isEmpty())
            session.status.AddLine(sent.Problem);
        return StepResult::failure("sCommunicateError");
    }
    // The key file is moved only after the image reached the scale, so a failed run leaves it in
    // place to be retried.
    if (!FMachineAddress.isEmpty()) {
        // The machine's key file is done with: it goes to the done directory.
        const QFileInfo file(keyFile);
        ScaleListError error;
        if (!DoneDirectory::moveFile(file.absolutePath(), file.fileName(), session.programDirectory, &error))
            session.status.AddLine(error.text());
    }
    return StepResult::success();
}

void DownloadHotkeyWorkflow::AfterRun(WorkflowContext& context, const RunSummary&)
{
    context.status.AddRunFooter(QStringLiteral(">>>>>>>>") + GetLangText("sLastDownloadHotkey"));
    if (options().dayLog)
        context.status.WriteDayLog();
}
