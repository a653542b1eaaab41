/*
 * Reads facconfig.ini and the firmware file once per run, then writes to each scale in turn.
 * prepare gives nothing when the parameter file or the firmware file cannot be read. A firmware
 * file that does not exist still gives a transfer, which sends the parameters only. run writes the
 * parameter block with FactoryRetryInterval as the retry wait. When firmware is held, it then runs
 * ProgramUpdateSteps with unlock and the service flag, and reconnects to the scale by its number.
 */
#include "FactoryTransfer.h"

#include "ProgramUpdateSteps.h"
#include "ServiceCode.h"

#include "config/LanguageTable.h"
#include "link/ScaleCommands.h"
#include "workflow/WorkflowContext.h"

#include <QDir>
#include <QFileInfo>

std::optional<FactoryTransfer> FactoryTransfer::prepare(WorkflowContext& context, const ScaleListSnapshot& list)
{
    FactoryTransfer transfer;
    transfer.FParameters = FactoryParameters::read(context.programDirectory);
    const QString file = QDir::toNativeSeparators(QDir(context.programDirectory).filePath(QLatin1String(FactoryParameters::FileName)));
    if (!transfer.FParameters.readable) {
        context.status.AddLine(file + QStringLiteral(": ") + transfer.FParameters.error);
        return std::nullopt;
    }
    const FactoryParameters& parameters = transfer.FParameters;
    // Firmware off or no path gives a transfer with parameters only, and the service check is left
    // false.
    if (!parameters.writeFirmware || parameters.firmwarePath.isEmpty())
        return transfer;
    const QString firmwarePath = QDir(context.programDirectory).filePath(parameters.firmwarePath);
    // The path from the file is taken relative to the program directory. A path that is already
    // absolute stays as it is under QDir::filePath.
    if (!QFileInfo::exists(firmwarePath)) {
        context.status.AddLine(file + QStringLiteral(": ") + QDir::toNativeSeparators(firmwarePath) + QStringLiteral(": ")
                               + GetLangText("sFileNotExist") + QStringLiteral(": no program is sent"));
        return transfer;
    }
    QString error;
    transfer.FFirmware = FirmwareImage::read(firmwarePath, &error);
    if (!transfer.FFirmware) {
        context.status.AddLine(error);
        return std::nullopt;
    }
    // The service step is decided once, from the scale list and today's date, and then used for
    // every scale.
    transfer.FServiceCode = ServiceCode::isSet(list, context.now().date());
    return transfer;
}

StepResult FactoryTransfer::run(SessionContext& session, const ScaleVisit& visit) const
{
    session.status.AddLine(GetLangText("sDownfacParameter"));
    TPBusComm& link = session.link;
    const int interval = link.retryInterval();
    link.setRetryInterval(FactoryRetryInterval);
    link.setBlockData(FParameters.block);
    const bool written = link.WriteBlock(ScaleCommand::FactoryParametersCommand, 0);
    // The previous interval is restored whether or not the write succeeded, so the rest of the
    // download keeps its usual wait.
    link.setRetryInterval(interval);
    if (!written)
        return StepResult::failure("sCommunicateError");
    session.status.AddLine(doneLine());
    if (!FFirmware)
        return StepResult::success();

    const StepResult program = ProgramUpdateSteps::run(session, visit, *FFirmware, { .unlock = true, .service = FServiceCode });
    // A failed program update is returned as it is, with its own reason.
    if (!program.Ok)
        return program;
    session.status.AddLine(GetLangText("sConnect") + QStringLiteral("..."));
    // The scale restarts after a program, so it is connected again before the rest of the download
    // goes to it.
    if (!link.Connect(visit.ScaleNo)) {
        session.status.AddLine(GetLangText("sConnect") + QStringLiteral("...") + GetLangText("sError"));
        return StepResult::failure({});
    }
    return StepResult::success();
}
