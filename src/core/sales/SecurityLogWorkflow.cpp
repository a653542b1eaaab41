/*
 * Reads one scale's security log page over the link and adds its events to the scale's status
 * block, writing nothing to the scale.
 */
#include "SecurityLogWorkflow.h"

#include "SecurityLog.h"

#include "config/LanguageTable.h"
#include "link/ScaleCommands.h"
#include "link/ScalePacket.h"
#include "workflow/WorkflowContext.h"

SecurityLogWorkflow::SecurityLogWorkflow(ScaleListSnapshot list)
    : ScaleWorkflow(std::move(list), loopOptions())
{
}

ScaleLoopOptions SecurityLogWorkflow::loopOptions()
{
    // Only the footer is set; the other loop options keep their defaults, so the scale's
    // capabilities are not read.
    ScaleLoopOptions options;
    options.footerKey = "sLastUploadSecurityLog";
    return options;
}

StepResult SecurityLogWorkflow::ScaleSteps(SessionContext& session, const ScaleVisit&)
{
    session.status.AddLine(GetLangText("sUploadSecurityLog"));
    TPBusComm& link = session.link;
    // Clearing first leaves every byte but the page number zero, which is also what selects bank
    // 0.
    link.clearDataBlock();
    // The page number (little-endian), then the bank × 16: the log is in bank 0.
    link.dataBlock()[0] = static_cast<quint8>(SecurityLog::Page & 0xFF);
    link.dataBlock()[1] = static_cast<quint8>(SecurityLog::Page >> 8);
    if (!link.ReadBlock(ScaleCommand::ControlCommand, ScaleCommand::ReadPage))
        return StepResult::failure();
    // lines returns nothing when this view is under 256 bytes, and then the heading line stands
    // alone.
    const QByteArrayView page(reinterpret_cast<const char*>(link.dataBlock().data()), ScalePacket::DataSize);
    for (const QByteArray& line : SecurityLog::lines(page))
        session.status.AddLine(QString::fromLatin1(line));
    return StepResult::success();
}
