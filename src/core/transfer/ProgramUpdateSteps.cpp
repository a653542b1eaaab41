/*
 * Writes a firmware image into the connected scale as a fixed sequence over the session's link.
 * The steps are: an optional unlock read, an optional service read, entering update mode twice
 * with a reconnect in between, the pages from ProgramUpdate::FirstPage with a progress counter,
 * and then leaving update mode. The control reads go through readControl, which clears the link's
 * data block, copies the request bytes to its start and issues a ReadBlock. The first step that
 * fails ends run with a failure, and only the page loop checks for a stop request.
 */
#include "ProgramUpdateSteps.h"

#include "FirmwareImage.h"

#include "config/LanguageTable.h"
#include "link/ProgramUpdate.h"
#include "link/ScaleCommands.h"
#include "workflow/WorkflowContext.h"

namespace ProgramUpdateSteps {

namespace {

QString dots(const char* key)
{
    return GetLangText(key) + QStringLiteral("...");
}

StepResult failed(SessionContext& session, const char* key)
{
    // Adds "<text>...<error>" and returns a failure with an empty key, because the line is already
    // written.
    session.status.AddLine(dots(key) + GetLangText("sError"));
    return StepResult::failure({});
}

bool readControl(TPBusComm& link, quint16 function, std::initializer_list<quint8> request)
{
    link.clearDataBlock();
    std::copy(request.begin(), request.end(), link.dataBlock().begin());
    return link.ReadBlock(ScaleCommand::ControlCommand, function);
}

bool unlock(TPBusComm& link)
{
    // The unlock value goes low byte first, then high byte, then the unlock mode.
    return readControl(link, ScaleCommand::Firmware,
                       { ProgramUpdate::UnlockValue & 0xFF, ProgramUpdate::UnlockValue >> 8, ProgramUpdate::UnlockMode });
}

bool serviceStep(TPBusComm& link)
{
    // The same two value bytes, followed by the service bank multiplied by 16.
    return readControl(link, ScaleCommand::ReadPage,
                       { ProgramUpdate::UnlockValue & 0xFF, ProgramUpdate::UnlockValue >> 8, ProgramUpdate::ServiceBank * 16 });
}

bool enterUpdateMode(TPBusComm& link, qint32 scaleNo)
{
    // Short-circuits: the reconnect and the second entry happen only if the step before them
    // succeeded.
    return link.StartProgramUpdate(ProgramUpdate::ProgramValue) && link.Connect(scaleNo)
        && link.StartProgramUpdate(ProgramUpdate::ProgramValue);
}

bool sendPages(SessionContext& session, const FirmwareImage& firmware)
{
    // The counter counts the pages that are sent, so it starts at 1 whatever the loader's size.
    const QString counter = GetLangText("sUpdate");
    const int total = firmware.pagesToSend();
    // For example, with FirstPage 32 and 40 pages, pages 32 to 39 are sent and the counter shows 1
    // to 8 against pagesToSend.
    for (int i = ProgramUpdate::FirstPage; i < firmware.pageCount(); ++i) {
        if (session.stopRequested())
            return false;
        session.status.ShowCount(counter, i - ProgramUpdate::FirstPage + 1, total);
        session.link.setBlockData(firmware.page(i));
        // The page number goes as the function word of the program write.
        if (!session.link.WriteBlock(ScaleCommand::ProgramCommand, static_cast<quint16>(i)))
            return false;
    }
    return true;
}

} // namespace

StepResult run(SessionContext& session, const ScaleVisit& visit, const FirmwareImage& firmware, Options options)
{
    TPBusComm& link = session.link;
    if (options.unlock && !unlock(link))
        return failed(session, "sConnect");
    if (options.service && !serviceStep(link))
        return failed(session, "sConnect");
    if (!enterUpdateMode(link, visit.ScaleNo))
        return failed(session, "sConnect");

    session.status.AddLine(dots("sUpdateProgram"));
    if (!sendPages(session, firmware))
        return StepResult::failure("sCommunicateError");

    session.status.AddLine(dots("sDisconnect"));
    if (!link.FinishProgramUpdate(ProgramUpdate::ProgramValue))
        return failed(session, "sDisconnect");
    return StepResult::success();
}

} // namespace ProgramUpdateSteps
