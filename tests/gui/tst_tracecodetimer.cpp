/*
 * Runs the main window's trace-code timer against two simulated UDP scales, one of them started
 * with --refuse. initTestCase writes SYSTEM.CFG with trace codes on, points TraceCodeDir at FCodes
 * and adds a PLU file before loading the settings. Dialogs are scripted and the desktop opener
 * always succeeds, so no window waits for input. The first test drops today's pack file and waits
 * for a tick to take it, then reads the status window and the stored TraceCodeTable. The second
 * test keeps the runner busy with HoldingRun to show that the timer pauses and then resumes.
 */
#include "SimProcess.h"
#include "TempHome.h"
#include "UiTicks.h"

#include "app/TFerrumForm.h"
#include "schedule/TraceCodeTimer.h"
#include "common/DesktopOpener.h"
#include "common/UserDialogs.h"
#include "status/TStatusForm.h"

#include "config/SystemSettings.h"
#include "tracecode/TraceCodeTable.h"
#include "workflow/Workflow.h"
#include "workflow/WorkflowContext.h"
#include "workflow/WorkflowRunner.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace ScaleListLayout;

namespace {

// A run that holds the runner until the test lets it go.
class HoldingRun : public Workflow
{
public:
    // The flag is shared with the test, and the shared_ptr keeps it alive for as long as either
    // side holds it.
    explicit HoldingRun(std::shared_ptr<std::atomic<bool>> release) : FRelease(std::move(release)) {}
    QString name() const override { return QStringLiteral("holding"); }
    bool run(WorkflowContext& context) override
    {
        // Polls every 5 ms and also leaves on a stop request; it returns true either way.
        while (!*FRelease && !context.stopRequested())
            QThread::msleep(5);
        return true;
    }

private:
    std::shared_ptr<std::atomic<bool>> FRelease;
};

} // namespace

// The main window's trace-code timer against simulated scales on 127.0.55.x: the tick runs on the
// worker thread, the status window opens only for a scale that failed, and the timer stands still
// while another run is busy.
class TestTraceCodeTimer : public QObject
{
    Q_OBJECT
private:
    TempHome FHome;
    // Directory the timer scans for trace-code files; removed along with the test object.
    QTemporaryDir FCodes;
    std::unique_ptr<SimProcess> FGood;
    std::unique_ptr<SimProcess> FRefusing;

    QString todaysFile() const
    {
        // Name of today's file: pack- followed by the current date as yyyyMMdd, then .txt.
        return FCodes.filePath(QStringLiteral("pack-%1.txt").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    }

private slots:
    void initTestCase()
    {
        // Mode, trace-code display and language are set here, before LoadSystemSettings reads
        // them.
        FHome.write("SYSTEM.CFG", "[Comm]\r\nMode=1\r\n[Function]\r\nisShowTraceCode=1\r\n[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\n");
        FHome.write("ParamCfg.dat", "[set]\r\nTraceCodeDir=" + FCodes.path().toUtf8() + "\r\n");
        FHome.write("shop.TXP", "1\tApples\t100\t\t7\t250\t4\t21\t0\t0\t0\t0\t0\t1\t0\t0\t64\t0\t0\r\n");
        LoadSystemSettings(FHome.path());
        UserDialogs::setScripted(true);
        DesktopOpener::setHandler([](const QString&) { return true; });
        FGood = SimProcess::udpScale("127.0.55.2", 5302, "1024", "LB");
        // The refusing scale is built from explicit arguments and must be started by hand, while
        // the udpScale helper's result only has to be non-null.
        FRefusing = std::make_unique<SimProcess>(QStringList { QStringLiteral("--udp"), QStringLiteral("127.0.55.3:5001"), QStringLiteral("--serial-no"),
                                                               QStringLiteral("5303"), QStringLiteral("--class"), QStringLiteral("1024"),
                                                               QStringLiteral("--kind"), QStringLiteral("LB"), QStringLiteral("--refuse"), QStringLiteral("1") });
        QVERIFY(FGood && FRefusing->start());
    }

    void tickSendsAndShowsOnlyTheFailure()
    {
        TFerrumForm form({});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TraceCodeTimer* timer = form.traceCodeTimer();
        // With trace codes on in SYSTEM.CFG the timer starts switched on and counting.
        QVERIFY(timer->isOn() && timer->isCounting());
        // A 20 ms interval makes ticks come quickly enough for the waits below.
        timer->setInterval(20);
        // Row 1 points at the good scale and row 2 at the refusing one; both are selected and
        // share the same PLU file.
        for (const auto& [row, address] : { std::pair { 1, QByteArray("127.0.55.2") }, std::pair { 2, QByteArray("127.0.55.3") } }) {
            form.scaleList().setCell(row, ColSelectionMark, "Y");
            form.scaleList().setCell(row, ColAddress, address);
            form.scaleList().setCell(row, ColPluFile, "shop.TXP");
        }

        // Nothing today: the ticks leave the status window shut.
        QTest::qWait(100);
        QVERIFY(!form.statusForm()->isVisible());

        {
            QFile file(todaysFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One comma-separated line of ten fields is the trace code to send.
            file.write("1,2,LOT-1,4,5,6,7,8,9,100\r\n");
        }
        // The file vanishing shows a tick has picked it up.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(todaysFile()), 30000);
        // The refusing scale opens the status window with its mark and lines; the scale that took
        // the messages shows neither.
        QTRY_VERIFY_WITH_TIMEOUT(form.statusForm()->isVisible(), 30000);
        // The mark comes from a run on the worker thread, so the test polls for it.
        QTRY_COMPARE_WITH_TIMEOUT(form.statusForm()->rowState(2), QLatin1Char('E'), 30000);
        QVERIFY(form.statusForm()->rowState(1).isNull());
        QVERIFY(form.statusForm()->lines().join(u'\n').contains(QStringLiteral("127.0.55.3")));
        QVERIFY(!form.statusForm()->lines().join(u'\n').contains(QStringLiteral("127.0.55.2")));
        form.statusForm()->hide();
        // After switching the timer off the test waits for the runner to go idle, so no run is
        // left running when the form is destroyed.
        timer->setOn(false);
        QTRY_VERIFY(!form.runner().isBusy());
        QVERIFY(!timer->isCounting());
        const TraceCodeTable table = TraceCodeTable::load(TraceCodeTable::pathIn(FHome.path()));
        // The stored table records success for the good scale and keeps IsNewMsg set for the
        // refusing one.
        QVERIFY(table.find("127.0.55.2")->IsDownloadSucc);
        QVERIFY(table.find("127.0.55.3")->IsNewMsg);
    }

    void timerStandsStillWhileAnotherRunIsBusy()
    {
        TFerrumForm form({});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TraceCodeTimer* timer = form.traceCodeTimer();
        auto release = std::make_shared<std::atomic<bool>>(false);
        // startStatusRun returns true once the holding run has been started on the runner.
        QVERIFY(form.runs().startStatusRun(std::make_shared<HoldingRun>(release)));
        timer->setInterval(20);
        // The tick that finds the runner busy starts nothing and the timer stops counting; the
        // window keeps handling its events.
        QTRY_VERIFY(!timer->isCounting());
        QVERIFY(ticksWhileBusy([&] { return form.runner().isBusy(); }, 3));
        QVERIFY(!timer->isCounting());
        *release = true;
        QTRY_VERIFY(timer->isCounting());
        timer->setOn(false);
        QTRY_VERIFY(!form.runner().isBusy());
    }
};

QTEST_MAIN(TestTraceCodeTimer)
#include "tst_tracecodetimer.moc"
