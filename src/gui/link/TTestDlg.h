#pragma once

#include "workflow/CycleTestMonitor.h"
#include "workflow/CycleTestTable.h"
#include "workflow/QueuedInteraction.h"

#include "status/ProgressModel.h"
#include "status/TextStatusSink.h"

#include <QDialog>
#include <QTimer>

#include <array>
#include <memory>

class CycleSlotView;
class QStatusBar;
class WorkflowRunner;

// The cycle test ("Test"): the scales of scale list rows 1..32 in a grid of 4 by 8, each green
// while it answers and red while it does not. 300 ms after the dialog is shown a polling loop
// starts on a link of the dialog's own, on its own worker thread, and keeps going until Close.
class TTestDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int StartDelay = 300;

    explicit TTestDlg(QWidget* parent = nullptr);
    ~TTestDlg() override;

    // Shows the dialog for the scales of the list and polls them until Close; a list whose first
    // 32 rows hold no scale is refused with "sScaleTableEmpty" (false).
    bool execute(const ScaleListSnapshot& list);
    // The same without waiting (the dialog stays open).
    bool showFor(const ScaleListSnapshot& list);

    CycleTestMonitor& monitor() { return FMonitor; }
    QChar slotState(int slot) const;
    QString statusText() const;
    bool polling() const;

protected:
    void done(int result) override;

private:
    bool prepare(const ScaleListSnapshot& list);
    void startPolling();

    TextStatusSink FStatus;
    ProgressModel FProgress;
    QueuedInteraction FInteraction;
    CycleTestMonitor FMonitor;
    std::unique_ptr<WorkflowRunner> FRunner;
    CycleTestTable FTable;
    std::array<CycleSlotView*, CycleTestTable::SlotCount> FSlots {};
    QStatusBar* FStatusBar;
    QTimer FStart;
};
