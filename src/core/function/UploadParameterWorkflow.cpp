/*
 * Reads each scale's function settings block and writes it into the program folder's SYSTEM.CFG.
 * ScaleSteps reads the block with the read-functions command, and storeBlock copies the run's
 * settings, points the copy at the real file and calls UpLoadFunction. FStoreMutex serialises
 * those writes across sessions and guards FUploadedBarcode, which uploadedBarcode reads after the
 * run.
 */
#include "UploadParameterWorkflow.h"

#include "FunctionFiles.h"

#include "config/FileNames.h"
#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "link/ScaleCommands.h"
#include "workflow/WorkflowContext.h"

UploadParameterWorkflow::UploadParameterWorkflow(ScaleListSnapshot list)
    : ScaleWorkflow(std::move(list), loopOptions())
{
}

ScaleLoopOptions UploadParameterWorkflow::loopOptions()
{
    ScaleLoopOptions options;
    options.readCapabilities = true;
    options.startTimeLines = true;
    options.footerKey = "sLastUploadAccount";
    return options;
}

std::optional<TCustomBarcode> UploadParameterWorkflow::uploadedBarcode() const
{
    // The lock keeps this read from racing a session that is storing a barcode.
    std::lock_guard<std::mutex> lock(FStoreMutex);
    return FUploadedBarcode;
}

StepResult UploadParameterWorkflow::ScaleSteps(SessionContext& session, const ScaleVisit&)
{
    session.status.AddLine(uploadLine());
    TPBusComm& link = session.link;
    link.clearDataBlock();
    link.dataBlock()[0] = ScaleCommand::ReadFunctionsCommand;
    if (!link.ReadBlock(ScaleCommand::ReadFunctionsCommand, 0))
        return StepResult::fatal("sCommunicateError");

    QString error;
    if (!storeBlock(session, link.blockData(), &error)) {
        session.status.AddLine(GetLangText("sFileWriteError") + QStringLiteral(": ") + error);
        // The failure carries no key because the line above already gives the reason.
        return StepResult::failure({});
    }
    return StepResult::success();
}

bool UploadParameterWorkflow::storeBlock(const SessionContext& session, const QByteArray& block, QString* error)
{
    // The run reads a snapshot of SYSTEM.CFG that refuses writes; the settings read back go to
    // the file itself, whose later readers (the editor, the next run) then see them.
    SystemSettings target = *session.settings.system;
    target.ProgramFolder = session.programDirectory;
    target.SettingsFile = std::make_shared<IniFile>(FileNames::findNoCase(session.programDirectory, QStringLiteral("SYSTEM.CFG")));
    TCustomBarcode barcode;
    // The lock is held through UpLoadFunction, so two sessions never write SYSTEM.CFG at once, and
    // the barcode is kept only when the write succeeded.
    std::lock_guard<std::mutex> lock(FStoreMutex);
    if (!UpLoadFunction(target, block, &barcode, error))
        return false;
    FUploadedBarcode = barcode;
    return true;
}
