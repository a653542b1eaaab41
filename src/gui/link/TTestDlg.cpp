/*
 * Runs the cycle test dialog. prepare lays out the slot views from a CycleTestTable and arms a
 * single-shot timer, whose timeout starts a CycleTestWorkflow on the WorkflowRunner. The workflow
 * reports through FMonitor, whose signals repaint the lights and the status bar. done and the
 * destructor ask the runner to stop, and a new start waits while an earlier loop is still busy.
 */
#include "TTestDlg.h"

#include "CycleSlotView.h"

#include "common/UserDialogs.h"

#include "config/CodePage.h"
#include "config/LanguageTable.h"
#include "link/ScaleNumber.h"
#include "workflow/CycleTestWorkflow.h"
#include "workflow/WorkflowRunner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

TTestDlg::TTestDlg(QWidget* parent)
    : QDialog(parent)
    , FRunner(std::make_unique<WorkflowRunner>(FStatus, FProgress, FInteraction))
{
    setObjectName(QStringLiteral("TestDlg"));
    setWindowTitle(QStringLiteral("Test"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    for (int slot = 0; slot < CycleTestTable::SlotCount; ++slot) {
        FSlots[static_cast<size_t>(slot)] = new CycleSlotView(this);
        // cellOf takes a 1-based number, hence slot + 1.
        const QPoint cell = CycleTestTable::cellOf(slot + 1);
        grid->addWidget(FSlots[static_cast<size_t>(slot)], cell.y(), cell.x());
    }
    auto* note = new QLabel(QStringLiteral("Note: (Green online,Red offline)"), this);
    note->setObjectName(QStringLiteral("lbl1"));
    QPalette red = note->palette();
    red.setColor(QPalette::WindowText, QColor(200, 0, 0));
    note->setPalette(red);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &TTestDlg::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(note, 1);
    bottom->addWidget(close);
    FStatusBar = new QStatusBar(this);
    FStatusBar->setObjectName(QStringLiteral("StatusBar1"));
    FStatusBar->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(bottom);
    layout->addWidget(FStatusBar);

    FStart.setSingleShot(true);
    FStart.setInterval(StartDelay);
    connect(&FStart, &QTimer::timeout, this, &TTestDlg::startPolling);
    connect(&FMonitor, &CycleTestMonitor::slotChanged, this, [this](int slot, QChar state) {
        // Slot numbers outside 0..SlotCount-1 are ignored instead of indexing past FSlots.
        if (slot >= 0 && slot < CycleTestTable::SlotCount)
            FSlots[static_cast<size_t>(slot)]->setState(state);
    });
    // Using FStatusBar as the context ties the connection to the status bar's lifetime.
    connect(&FMonitor, &CycleTestMonitor::statusTextChanged, FStatusBar, [this](const QString& text) { FStatusBar->showMessage(text); });
}

TTestDlg::~TTestDlg()
{
    FRunner->requestStop();
}

bool TTestDlg::prepare(const ScaleListSnapshot& list)
{
    FTable = CycleTestTable::fromList(list);
    // An empty table refuses the test before anything is shown, and the message goes to the
    // caller's window because this dialog is not open yet.
    if (FTable.isEmpty()) {
        UserDialogs::message(parentWidget(), UserDialogs::Kind::Information, windowTitle(), GetLangText("sScaleTableEmpty"));
        return false;
    }
    for (int slot = 0; slot < CycleTestTable::SlotCount; ++slot) {
        const CycleTestTable::Slot& entry = FTable.Slots[static_cast<size_t>(slot)];
        CycleSlotView* view = FSlots[static_cast<size_t>(slot)];
        // A null QChar is the grey "no answer yet" state; resetting it on each prepare keeps
        // lights from an earlier run from showing.
        view->setState(QChar());
        view->setAddress(entry.hasScale() ? QString::fromLatin1(ScaleNoToAddress(entry.ScaleNo, entry.IsIP)) : QString());
        // Slots without a scale are hidden, which leaves their grid cells empty.
        view->setVisible(entry.hasScale());
    }
    FStatusBar->clearMessage();
    // The timer starts before exec or show, so its 300 ms run while the dialog appears.
    FStart.start();
    return true;
}

bool TTestDlg::execute(const ScaleListSnapshot& list)
{
    if (!prepare(list))
        return false;
    exec();
    return true;
}

bool TTestDlg::showFor(const ScaleListSnapshot& list)
{
    if (!prepare(list))
        return false;
    show();
    return true;
}

void TTestDlg::startPolling()
{
    // A dialog closed within the delay never starts a loop.
    if (!isVisible())
        return;
    // A loop stopped by the last Close may still be ending its current exchange.
    if (FRunner->isBusy()) {
        FStart.start();
        return;
    }
    FRunner->start(std::make_shared<CycleTestWorkflow>(FTable, FMonitor));
}

void TTestDlg::done(int result)
{
    // Stopping the timer first keeps a pending start from launching a loop after Close.
    FStart.stop();
    FRunner->requestStop();
    QDialog::done(result);
}

QChar TTestDlg::slotState(int slot) const
{
    return slot >= 0 && slot < CycleTestTable::SlotCount ? FSlots[static_cast<size_t>(slot)]->state() : QChar();
}

QString TTestDlg::statusText() const
{
    return FStatusBar->currentMessage();
}

bool TTestDlg::polling() const
{
    return FRunner->isBusy();
}
