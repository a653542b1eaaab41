#pragma once

#include "CycleTestTable.h"

#include <QChar>
#include <QMutex>
#include <QObject>
#include <QString>

#include <array>

// What the cycle test dialog shows: the state of each of the 32 slots ("O" online, "E" offline,
// none before its first result) and the status bar text. The poller sets them on the worker
// thread; the dialog connects the signals queued and may read the states from any thread.
class CycleTestMonitor : public QObject
{
    Q_OBJECT
public:
    explicit CycleTestMonitor(QObject* parent = nullptr);

    // slot 0..31 (scale list row slot + 1).
    QChar slotState(int slot) const;
    QString statusText() const;
    int passes() const;

    void reset();
    void setSlotState(int slot, QChar state);
    void setStatusText(const QString& text);
    void passDone();

signals:
    void slotChanged(int slot, QChar state);
    void statusTextChanged(const QString& text);
    void passCompleted(int passes);

private:
    mutable QMutex FMutex;
    std::array<QChar, CycleTestTable::SlotCount> FStates {};
    QString FStatusText;
    int FPasses = 0;
};
