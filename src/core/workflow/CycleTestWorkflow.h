#pragma once

#include "CycleTestTable.h"
#include "Workflow.h"

class CycleTestMonitor;

// The cycle test's polling loop, run on a WorkflowRunner of its own (the dialog's own link, and
// the system stays free for other runs). Until the runner is asked to stop (the dialog's Close),
// or for maxPasses passes when that is set: for each slot with a scale, "sConnect..." and the
// address in the status text, connect with the scale's number, read one memory page, then
// "sDisconnect..." and the address and disconnect; the slot is "O" when all three succeed, else
// "E". A slot whose exchange the stop cut short keeps its last state. A pass takes at least
// MinimumPassMs, so slots that fail at once do not keep the processor busy.
class CycleTestWorkflow : public Workflow
{
public:
    static constexpr int MinimumPassMs = 300;

    CycleTestWorkflow(CycleTestTable table, CycleTestMonitor& monitor, int maxPasses = 0);

    QString name() const override { return QStringLiteral("cycle-test"); }
    // False when the table holds no scale or the link cannot be opened (said in the status text).
    bool run(WorkflowContext& context) override;

private:
    bool pollSlot(WorkflowContext& context, const CycleTestTable::Slot& slot);

    CycleTestTable FTable;
    CycleTestMonitor& FMonitor;
    int FMaxPasses;
};
