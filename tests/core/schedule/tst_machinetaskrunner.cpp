#include "RunnerHarness.h"

#include "schedule/MachineTaskRunner.h"
#include "schedule/RunHost.h"
#include "scalelist/ScaleRow.h"
#include "scalelist/TMachineList.h"
#include "workflow/Workflow.h"

#include <QSemaphore>
#include <QTest>

#include <atomic>

namespace {

// A run that holds the runner until it is let go.
class HeldRun : public Workflow
{
public:
    QString name() const override { return QStringLiteral("held"); }
    bool run(WorkflowContext&) override
    {
        release.acquire();
        return true;
    }
    QSemaphore release;
};

// A machine's transfer that ends at once and counts its runs.
class CountedTransfer : public Workflow
{
public:
    QString name() const override { return QStringLiteral("transfer"); }
    bool run(WorkflowContext&) override
    {
        ++runs;
        return true;
    }
    std::atomic<int> runs { 0 };
};

class Host : public RunHost
{
public:
    WorkflowRunner& runner() override { return harness.runner; }
    TextStatusSink& statusText() override { return harness.status; }
    bool startStatusRun(std::shared_ptr<Workflow> workflow) override { return open && harness.runner.start(std::move(workflow)); }

    RunnerHarness harness;
    bool open = true; // false: runs are refused as by a service that is ending
};

} // namespace

class TestMachineTaskRunner : public QObject
{
    Q_OBJECT
private slots:
    // Between a machine's transfers another run (a scheduled job, a trace-code tick) may start
    // first. The transfer then waits for that run's end and runs; it never keeps the result of an
    // earlier day as if it had run. A transfer that cannot start at all is marked failed.
    void aTransferRunsAfterARunThatStartedFirst_data()
    {
        QTest::addColumn<bool>("hostOpen");
        QTest::addColumn<int>("hotkeyRuns");
        QTest::addColumn<int>("hotkeyResult");
        QTest::newRow("it waits for the other run") << true << 1 << TFerrumTask::ResultDone;
        QTest::newRow("runs are refused") << false << 0 << TFerrumTask::ResultFailed;
    }
    void aTransferRunsAfterARunThatStartedFirst()
    {
        QFETCH(bool, hostOpen);
        QFETCH(int, hotkeyRuns);
        QFETCH(int, hotkeyResult);
        Host host;
        TMachineList machines;
        auto download = std::make_shared<CountedTransfer>();
        auto hotkeys = std::make_shared<CountedTransfer>();
        MachineTaskRunner runner(host, machines, [&](TFerrumTask::Kind kind, const QByteArray&) -> MachineTaskRunner::Transfer {
            const std::shared_ptr<CountedTransfer> run = kind == TFerrumTask::PluDownload ? download : hotkeys;
            return { run, [run] { return run->runs > 0 ? TFerrumTask::ResultDone : TFerrumTask::ResultFailed; } };
        });
        ScaleRow texts;
        texts.setCell(ScaleListLayout::ColAddress, "10.0.0.2");
        const auto machine = machines.SetRow("1", texts);
        machine->Task(TFerrumTask::PluDownload).Enabled = 1;
        machine->Task(TFerrumTask::HotkeyDownload).Enabled = 1;
        machine->Task(TFerrumTask::HotkeyDownload).Result = TFerrumTask::ResultDone; // yesterday's

        // When the download ends, another run takes the runner before the hotkeys can start.
        auto other = std::make_shared<HeldRun>();
        bool otherStarted = false;
        connect(&host.harness.runner, &WorkflowRunner::finished, this, [&] {
            if (!otherStarted) {
                otherStarted = host.harness.runner.start(other);
                host.open = hostOpen;
            }
        });
        runner.queue().Append(machine);
        QTRY_COMPARE_WITH_TIMEOUT(download->runs.load(), 1, 10000);
        QTRY_VERIFY(otherStarted);
        QTest::qWait(50);
        QCOMPARE(hotkeys->runs.load(), 0);
        other->release.release();

        QTRY_COMPARE_WITH_TIMEOUT(runner.queue().size(), 0, 10000);
        QTRY_VERIFY(!host.harness.runner.isBusy());
        QCOMPARE(hotkeys->runs.load(), hotkeyRuns);
        QCOMPARE(machine->Task(TFerrumTask::PluDownload).Result, TFerrumTask::ResultDone);
        QCOMPARE(machine->Task(TFerrumTask::HotkeyDownload).Result, hotkeyResult);
    }
};

QTEST_GUILESS_MAIN(TestMachineTaskRunner)
#include "tst_machinetaskrunner.moc"
