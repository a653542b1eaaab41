/*
 * Holds the cycle test's slot states, status text and pass count behind one mutex, so the dialog
 * can read them from any thread while the poller writes them. Each setter changes its value under
 * the lock and emits its signal only after releasing it. A directly connected receiver can
 * therefore call the getters without blocking on the mutex its own caller holds.
 */
#include "CycleTestMonitor.h"

CycleTestMonitor::CycleTestMonitor(QObject* parent) : QObject(parent) {}

QChar CycleTestMonitor::slotState(int slot) const
{
    // A slot out of range reads as a null QChar, the same as a slot with no result yet.
    if (slot < 0 || slot >= CycleTestTable::SlotCount)
        return {};
    QMutexLocker lock(&FMutex);
    return FStates[static_cast<size_t>(slot)];
}

QString CycleTestMonitor::statusText() const
{
    QMutexLocker lock(&FMutex);
    return FStatusText;
}

int CycleTestMonitor::passes() const
{
    QMutexLocker lock(&FMutex);
    return FPasses;
}

void CycleTestMonitor::reset()
{
    QMutexLocker lock(&FMutex);
    // Reset emits no signals; listeners see the cleared values only when they read them.
    FStates.fill(QChar());
    FStatusText.clear();
    FPasses = 0;
}

void CycleTestMonitor::setSlotState(int slot, QChar state)
{
    if (slot < 0 || slot >= CycleTestTable::SlotCount)
        return;
    {
        QMutexLocker lock(&FMutex);
        FStates[static_cast<size_t>(slot)] = state;
    }
    emit slotChanged(slot, state);
}

void CycleTestMonitor::setStatusText(const QString& text)
{
    {
        QMutexLocker lock(&FMutex);
        FStatusText = text;
    }
    emit statusTextChanged(text);
}

void CycleTestMonitor::passDone()
{
    int passes;
    {
        QMutexLocker lock(&FMutex);
        // Incremented and read under the lock, so the number emitted is this pass's own count.
        passes = ++FPasses;
    }
    emit passCompleted(passes);
}
