/*
 * Tests DueMachineQueue, which holds machines whose transfers are due and starts them one at a
 * time. Append adds a machine and starts the queue's timer. Each Tick starts the head machine if
 * it has not been started yet: it emits startMachine with the enabled transfer kinds and marks the
 * machine Running. Finished removes the head, Deferred lets the next Tick start it again, and a
 * Tick on an empty queue stops the timer. Most tests call Tick by hand instead of waiting for the
 * timer.
 */
#include "scalelist/DueMachineQueue.h"

#include <QTest>

namespace {

using Machine = DueMachineQueue::Machine;

// Builds a machine on which only the listed task kinds are set to enabled.
Machine machineWith(std::initializer_list<TFerrumTask::Kind> enabled)
{
    auto machine = std::make_shared<TFerrumMachine>();
    for (TFerrumTask::Kind kind : enabled)
        machine->Task(kind).Enabled = 1;
    return machine;
}

struct Started {
    Machine machine;
    QList<TFerrumTask::Kind> transfers;
};

// Records every startMachine emission in started, in order, so a test can check which machine was
// started and with which transfers.
struct Fixture {
    DueMachineQueue queue;
    QList<Started> started;

    Fixture()
    {
        QObject::connect(&queue, &DueMachineQueue::startMachine, &queue,
                         [this](const Machine& machine, const QList<TFerrumTask::Kind>& transfers) {
                             started.append({ machine, transfers });
                         });
    }
};

} // namespace

class TestDueMachineQueue : public QObject
{
    Q_OBJECT
private slots:
    void transfersOfEnabledTasks_data()
    {
        QTest::addColumn<QList<int>>("enabled");
        QTest::addColumn<QList<int>>("transfers");
        QTest::newRow("all three") << QList<int> { 2, 3, 4 } << QList<int> { 2, 3, 4 };
        // Kinds 0 and 1 are dropped even when enabled, and the remaining kinds keep their order.
        QTest::newRow("label formats start nothing") << QList<int> { 0, 1, 3 } << QList<int> { 3 };
        QTest::newRow("none") << QList<int> {} << QList<int> {};
    }
    void transfersOfEnabledTasks()
    {
        QFETCH(QList<int>, enabled);
        QFETCH(QList<int>, transfers);
        TFerrumMachine machine;
        for (int kind : enabled)
            machine.Tasks[static_cast<size_t>(kind)].Enabled = 1;
        QList<int> result;
        for (TFerrumTask::Kind kind : DueMachineQueue::transfersOf(machine))
            result.append(kind);
        QCOMPARE(result, transfers);
    }

    void machinesRunOneAfterTheOther()
    {
        Fixture f;
        const Machine a = machineWith({ TFerrumTask::PluDownload, TFerrumTask::HotkeyDownload });
        const Machine b = machineWith({ TFerrumTask::PluUpdate });
        f.queue.Append(a);
        f.queue.Append(b);
        QVERIFY(f.queue.timerActive());
        QCOMPARE(f.queue.size(), 2);

        f.queue.Tick();
        QCOMPARE(f.started.size(), 1);
        QCOMPARE(f.started[0].machine, a);
        QCOMPARE(f.started[0].transfers, (QList<TFerrumTask::Kind> { TFerrumTask::PluDownload, TFerrumTask::HotkeyDownload }));
        QVERIFY(a->Running);
        f.queue.Tick();
        QCOMPARE(f.started.size(), 1); // b waits while a's transfers run

        // Finished on the head removes it, which leaves b to be started by the next Tick.
        f.queue.Finished(a);
        QCOMPARE(f.queue.size(), 1);
        f.queue.Tick();
        QCOMPARE(f.started.size(), 2);
        QCOMPARE(f.started[1].machine, b);
        f.queue.Finished(b);
        // This Tick finds the queue empty and stops the timer.
        f.queue.Tick();
        QVERIFY(!f.queue.timerActive());
        QCOMPARE(f.queue.size(), 0);
    }

    void waitingMachineIsNotQueuedTwice()
    {
        Fixture f;
        const Machine a = machineWith({ TFerrumTask::PluDownload });
        f.queue.Append(a);
        // The second Append finds a already waiting and is ignored.
        f.queue.Append(a);
        QCOMPARE(f.queue.size(), 1);
    }

    void machineDueAgainWhileRunningRunsAgainAfterwards()
    {
        Fixture f;
        const Machine a = machineWith({ TFerrumTask::PluDownload });
        f.queue.Append(a);
        f.queue.Tick();
        // The task timer clears Running when it fires again during the run.
        a->Running = false;
        // This adds a waiting entry behind the running one; the second Append matches that waiting
        // entry and is ignored, which gives size 2.
        f.queue.Append(a);
        f.queue.Append(a);
        QCOMPARE(f.queue.size(), 2);
        // Although Running is now false, the head has been started and not finished, so this Tick
        // starts nothing.
        f.queue.Tick();
        QCOMPARE(f.started.size(), 1);
        f.queue.Finished(a);
        f.queue.Tick();
        QCOMPARE(f.started.size(), 2);
        f.queue.Finished(a);
        QCOMPARE(f.queue.size(), 0);
    }

    void machineWithoutTransfersLeavesAtOnce()
    {
        Fixture f;
        const Machine labelsOnly = machineWith({ TFerrumTask::FirstLabelFormat });
        const Machine b = machineWith({ TFerrumTask::PluUpdate });
        f.queue.Append(labelsOnly);
        f.queue.Append(b);
        // The head has no transfer to run, so this Tick removes it without emitting, and b is only
        // started on the following Tick.
        f.queue.Tick();
        QVERIFY(f.started.isEmpty());
        QCOMPARE(f.queue.size(), 1);
        f.queue.Tick();
        QCOMPARE(f.started.size(), 1);
        QCOMPARE(f.started[0].machine, b);
    }

    void deferredMachineIsTriedAgain()
    {
        Fixture f;
        const Machine a = machineWith({ TFerrumTask::PluDownload });
        f.queue.Append(a);
        f.queue.Tick();
        // Deferred keeps a at the head but lets the next Tick start it a second time.
        f.queue.Deferred(a);
        QVERIFY(!a->Running);
        QCOMPARE(f.queue.size(), 1);
        f.queue.Tick();
        QCOMPARE(f.started.size(), 2);
        QCOMPARE(f.started[1].machine, a);
    }

    void reportsForOtherMachinesAreIgnored()
    {
        Fixture f;
        const Machine a = machineWith({ TFerrumTask::PluDownload });
        const Machine b = machineWith({ TFerrumTask::PluDownload });
        f.queue.Append(a);
        f.queue.Append(b);
        f.queue.Tick();
        // a is the machine being handled, so a Finished report for b changes nothing.
        f.queue.Finished(b);
        QCOMPARE(f.queue.size(), 2);
        QCOMPARE(f.queue.current(), a);
    }

    void freedMachinesAreDropped()
    {
        Fixture f;
        Machine a = machineWith({ TFerrumTask::PluDownload });
        Machine b = machineWith({ TFerrumTask::PluDownload });
        const Machine c = machineWith({ TFerrumTask::PluDownload });
        f.queue.Append(a);
        f.queue.Append(b);
        f.queue.Append(c);
        f.queue.Tick();
        QCOMPARE(f.started.size(), 1);
        // The list was reloaded: a (being handled) and b (waiting) are gone.
        f.started.clear();
        a.reset();
        b.reset();
        f.queue.Tick();
        QCOMPARE(f.started.size(), 1);
        QCOMPARE(f.started[0].machine, c);
        QCOMPARE(f.queue.size(), 1);
    }

    void timerDrivesTheQueue()
    {
        Fixture f;
        const Machine a = machineWith({ TFerrumTask::PluDownload });
        f.queue.Append(a);
        // Real timer run that waits up to ten seconds for the queue's own timer to start a.
        QTRY_COMPARE_WITH_TIMEOUT(f.started.size(), 1, 10000);
        f.queue.Finished(a);
        // After Finished, the timer's next tick finds the queue empty and must stop itself.
        QTRY_VERIFY_WITH_TIMEOUT(!f.queue.timerActive(), 10000);
    }
};

QTEST_GUILESS_MAIN(TestDueMachineQueue)
#include "tst_duemachinequeue.moc"
