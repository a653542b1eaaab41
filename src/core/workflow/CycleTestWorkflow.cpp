/*
 * Runs the cycle test: it opens the link once, polls every slot that holds a scale pass after
 * pass, writes each result to the monitor, and closes the link when the passes end or a stop is
 * asked. pollSlot sets the mode and host for each slot before connecting. A LinkError or any
 * failed step makes the slot offline. A failing open or an empty table ends the run with status
 * text only, and no pass is made.
 */
#include "CycleTestWorkflow.h"

#include "CycleTestMonitor.h"
#include "WorkflowContext.h"

#include "config/CodePage.h"
#include "config/LanguageTable.h"
#include "link/LinkError.h"
#include "link/ScaleCommands.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {

constexpr quint8 PageCommand = ScaleCommand::ControlCommand;
constexpr quint16 PageAddress = ScaleCommand::ReadPage;
constexpr int StopPollMs = 5;

QString stepText(const char* key, const QByteArray& address)
{
    return GetLangText(key) + QStringLiteral("...") + CodePage::toText(address);
}

} // namespace

CycleTestWorkflow::CycleTestWorkflow(CycleTestTable table, CycleTestMonitor& monitor, int maxPasses)
    : FTable(std::move(table))
    , FMonitor(monitor)
    , FMaxPasses(maxPasses)
{
}

bool CycleTestWorkflow::pollSlot(WorkflowContext& context, const CycleTestTable::Slot& slot)
{
    TPBusComm& link = context.link;
    FMonitor.setStatusText(stepText("sConnect", slot.Address));
    // Set for each slot, because the table may mix IP and serial scales on the one open link.
    link.setMode(slot.IsIP ? TPBusComm::tmTCPIP : TPBusComm::tmCOM);
    link.setHost(slot.Address);
    try {
        if (!link.Connect(slot.ScaleNo))
            return false;
        link.clearDataBlock();
        if (!link.ReadBlock(PageCommand, PageAddress))
            return false;
        FMonitor.setStatusText(stepText("sDisconnect", slot.Address));
        return link.Disconnect(slot.ScaleNo);
    } catch (const LinkError&) {
        return false;
    }
}

bool CycleTestWorkflow::run(WorkflowContext& context)
{
    FMonitor.reset();
    if (FTable.isEmpty()) {
        FMonitor.setStatusText(GetLangText("sScaleTableEmpty"));
        return false;
    }
    TPBusComm& link = context.link;
    // One serial slot is enough to open the link in serial mode; only an all-IP table opens it as
    // TCP/IP.
    const TPBusComm::TMode mode = FTable.anySerial() ? TPBusComm::tmCOM : TPBusComm::tmTCPIP;
    const QByteArray defaultHost = context.linkSettings.defaultHost();
    try {
        context.linkSettings.applyTo(link);
        link.setMode(mode);
        link.OpenLink(true, defaultHost, TPBusComm::DefaultUdpPort);
    } catch (const LinkError& error) {
        FMonitor.setStatusText(GetLangText("sOpenPortError") + QLatin1Char(' ') + link.commName() + QStringLiteral(": ") + error.message());
        return false;
    }
    context.stop.attach(&link);

    // A maxPasses of 0 or less means passes go on until a stop is asked.
    for (int pass = 0; (FMaxPasses <= 0 || pass < FMaxPasses) && !context.stopRequested(); ++pass) {
        const QDeadlineTimer passEnd(MinimumPassMs);
        for (int i = 0; i < CycleTestTable::SlotCount && !context.stopRequested(); ++i) {
            const CycleTestTable::Slot& slot = FTable.Slots[static_cast<size_t>(i)];
            if (!slot.hasScale())
                continue;
            const bool online = pollSlot(context, slot);
            // When a stop cut the exchange short its result is not written, so the slot keeps its
            // earlier state.
            if (!context.stopRequested())
                FMonitor.setSlotState(i, online ? QLatin1Char('O') : QLatin1Char('E'));
        }
        if (context.stopRequested())
            break;
        FMonitor.passDone();
        // Waits in 5 ms steps, so a stop is seen within about 5 ms. For example, a 120 ms pass
        // sleeps about 180 ms more. There is no wait after the last of maxPasses passes.
        while (!passEnd.hasExpired() && !context.stopRequested() && (FMaxPasses <= 0 || pass + 1 < FMaxPasses))
            QThread::msleep(StopPollMs);
    }

    try {
        link.setMode(mode);
        // Closed with the same mode it was opened in, since pollSlot may have left another mode
        // set.
        link.OpenLink(false, defaultHost, TPBusComm::DefaultUdpPort);
    } catch (const LinkError&) {
        // Closing a port that is gone leaves nothing to undo.
    }
    // True even after a stop; false is kept for a table with no scale or a link that would not
    // open.
    return true;
}
