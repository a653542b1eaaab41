#include "DownloadHotkeyWorkflow.h"

#include "HotkeyImage.h"
#include "HotkeyKeys.h"

#include "config/DataFileError.h"
#include "config/LanguageTable.h"
#include "images/ImageFile.h"
#include "scalelist/TFerrumMachine.h"
#include "transfer/ImageSender.h"
#include "transfer/ImageTable.h"
#include "transfer/ScaleImageTarget.h"
#include "workflow/WorkflowContext.h"

#include <QDir>
#include <QFileInfo>

DownloadHotkeyWorkflow::DownloadHotkeyWorkflow(ScaleListSnapshot list, ImageSettings settings, bool hotkeyFunctions)
    : ScaleWorkflow(std::move(list), loopOptions())
    , FSettings(std::move(settings))
    , FHotkeyFunctions(hotkeyFunctions)
{
}

ScaleLoopOptions DownloadHotkeyWorkflow::loopOptions()
{
    ScaleLoopOptions options;
    options.readCapabilities = true;
    options.startTimeLines = true;
    return options;
}

QString DownloadHotkeyWorkflow::keyFileOf(int row, const QString& workDirectory) const
{
    if (list().PerScaleFiles)
        return TFerrumMachine::perScaleFileName(list().ProgramDirectory, "HK", list().row(row).address());
    const QString hotkeyFile = list().nearestFile(row, ScaleListLayout::ColHotkeyFile, workDirectory);
    if (!hotkeyFile.isEmpty())
        return hotkeyFile;
    const QString pluFile = list().nearestFile(row, ScaleListLayout::ColPluFile, workDirectory);
    if (pluFile.isEmpty())
        return {};
    const QFileInfo plu(pluFile);
    return plu.dir().filePath(plu.completeBaseName() + QStringLiteral(".KEY"));
}

StepResult DownloadHotkeyWorkflow::ScaleSteps(SessionContext& session, const ScaleVisit& visit)
{
    const QString keyFile = keyFileOf(visit.Row, session.workDirectory);
    if (keyFile.isEmpty() || !QFileInfo::exists(keyFile)) {
        QString line = GetLangText("sHotkeyFileNotExist");
        if (!keyFile.isEmpty())
            line += QLatin1Char(' ') + QDir::toNativeSeparators(keyFile);
        session.status.AddLine(line);
        return StepResult::refused();
    }
    session.status.AddLine(GetLangText("sPrepareHotkeyData") + QStringLiteral("..."));
    QByteArray image;
    try {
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
    return StepResult::success();
}

void DownloadHotkeyWorkflow::AfterRun(WorkflowContext& context, const RunSummary&)
{
    context.status.AddRunFooter(QStringLiteral(">>>>>>>>") + GetLangText("sLastDownloadHotkey"));
    if (options().dayLog)
        context.status.WriteDayLog();
}
