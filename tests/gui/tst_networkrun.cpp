#include "SimProcess.h"
#include "UiPauses.h"
#include "TempHome.h"

#include "app/TFerrumForm.h"
#include "common/DesktopOpener.h"
#include "common/UserDialogs.h"
#include "link/TTestDlg.h"
#include "status/TStatusForm.h"

#include "config/SystemSettings.h"
#include "scalelist/ScaleListDocument.h"
#include "workflow/WorkflowRunner.h"

#include <QAction>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace ScaleListLayout;

// Scale runs started from the main window against simulated scales on 127.0.51.x: the network
// test, Esc and the status window stopping a run, the cycle test and the online indicator.
// The user-interface thread keeps its timers going throughout: it never waits for a scale.
class TestNetworkRun : public QObject
{
    Q_OBJECT
private:
    TempHome FHome;
    std::unique_ptr<SimProcess> FScale2;
    std::unique_ptr<SimProcess> FScale3;
    QStringList FOpened;

    void setList(TFerrumForm& form, const QList<QPair<int, QByteArray>>& addresses)
    {
        form.actions().New->trigger();
        for (const auto& [row, address] : addresses) {
            form.scaleList().setCell(row, ColLabelScale, "Scale " + QByteArray::number(row));
            form.scaleList().setCell(row, ColAddress, address);
        }
    }

private slots:
    void initTestCase()
    {
        // A scale that does not answer keeps the link waiting six times 300 ms: a window that
        // waited with it would stand still for that long.
        FHome.write("SYSTEM.CFG", "[Comm]\r\nRetry delay=300\r\nMode=1\r\n");
        LoadSystemSettings(FHome.path());
        UserDialogs::setScripted(true);
        DesktopOpener::setHandler([this](const QString& path) {
            FOpened.append(path);
            return true;
        });
        FScale2 = SimProcess::udpScale("127.0.51.2", 5102, "nolimit", "LS");
        FScale3 = SimProcess::udpScale("127.0.51.3", 5103, "nolimit", "LS");
        QVERIFY(FScale2 && FScale3);
    }

    void theNetworkTestRunsFromTheMenu()
    {
        TFerrumForm form({});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        setList(form, { { 1, "127.0.51.2" }, { 2, "127.0.51.3" }, { 4, "127.0.51.4" } });
        UserDialogs::takeShown();
        FOpened.clear();

        form.actions().TestNetwork->trigger();
        QVERIFY(form.runner().isBusy());
        TStatusForm* status = form.statusForm();
        const qint64 pause = longestPauseUntil([&] { return !form.runner().isBusy(); }, 20000);
        QVERIFY(!form.runner().isBusy());
        QVERIFY2(pause < 800, qPrintable(QStringLiteral("the user-interface thread stood still for %1 ms").arg(pause)));

        // The report is the last thing a run hands over.
        QTRY_COMPARE(FOpened, QStringList { form.workDirectory() + QStringLiteral("noname.tst") });
        QVERIFY(status->isVisible());
        QVERIFY(!form.isVisible());
        QCOMPARE(status->rowState(98), QLatin1Char('S'));
        QCOMPARE(status->rowState(1), QLatin1Char('O'));
        QCOMPARE(status->rowState(2), QLatin1Char('O'));
        QCOMPARE(status->rowState(3), QLatin1Char('S'));
        QCOMPARE(status->rowState(4), QLatin1Char('E'));
        QCOMPARE(status->grid()->item(1, 4)->text(), QStringLiteral("127.0.51.3"));
        const QStringList lines = status->lines();
        QCOMPARE(lines.count(QStringLiteral("Test OK!")), 2);
        QVERIFY(lines.contains(QStringLiteral("Connect...failed!")));
        QVERIFY(lines.contains(QStringLiteral("No answer after 7 tries of 300 ms")));
        QCOMPARE(lines, form.statusText().Lines());
        QVERIFY(lines.last().startsWith(QStringLiteral("Last test time:")));

        // The window stays open after the run until the user closes it; then the main window
        // is back.
        status->close();
        QVERIFY(form.isVisible());
        QVERIFY(UserDialogs::takeShown().isEmpty());
    }

    void escStopsARun()
    {
        TFerrumForm form({});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QList<QPair<int, QByteArray>> silent;
        for (int row = 1; row <= 10; ++row)
            silent.append({ row, "127.0.51." + QByteArray::number(20 + row) });
        setList(form, silent);

        form.actions().TestNetwork->trigger();
        TStatusForm* status = form.statusForm();
        QTRY_COMPARE_WITH_TIMEOUT(status->rowState(1), QLatin1Char('D'), 5000);
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(status, Qt::Key_Escape);
        QVERIFY(!status->isVisible());
        QVERIFY(form.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!form.runner().isBusy(), 5000);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(form.statusText().rowState(1), QLatin1Char('E'));
        for (int row = 2; row <= 10; ++row)
            QVERIFY(form.statusText().rowState(row).isNull());

        // Esc in the main window stops a run as well; a second test refuses while one runs.
        form.actions().TestNetwork->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(form.statusText().rowState(1), QLatin1Char('D'), 5000);
        form.actions().TestNetwork->trigger();
        QCOMPARE(UserDialogs::takeShown(), QStringList { GetLangText(WorkflowRunner::BusyMessageKey) });
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.runner().stopRequested());
        QTRY_VERIFY_WITH_TIMEOUT(!form.runner().isBusy(), 5000);
        QVERIFY(form.statusText().rowState(2).isNull());
        form.statusForm()->close();
    }

    void theCycleTestShowsWhichScalesAnswer()
    {
        TFerrumForm form({});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        setList(form, { { 1, "127.0.51.2" }, { 4, "127.0.51.4" }, { 40, "127.0.51.3" } });
        TTestDlg* dialog = form.cycleTestDialog();
        QVERIFY(dialog->showFor(form.document().snapshot()));
        QTRY_COMPARE_WITH_TIMEOUT(dialog->slotState(0), QLatin1Char('O'), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->slotState(3), QLatin1Char('E'), 5000);
        QVERIFY(dialog->slotState(1).isNull());
        QVERIFY(dialog->polling());
        dialog->reject();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->polling(), 3000);

        setList(form, { { 33, "127.0.51.2" } });
        UserDialogs::takeShown();
        form.actions().CycleTest->trigger();
        QCOMPARE(UserDialogs::takeShown(), QStringList { GetLangText("sScaleTableEmpty") });
        QVERIFY(!dialog->isVisible());
    }

    void theStatusBarTellsWhetherAScaleIsOnline()
    {
        TFerrumForm form({});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        setList(form, { { 1, "127.0.51.2" } });
        QTRY_COMPARE_WITH_TIMEOUT(form.onlineText(), QStringLiteral("127.0.51.2 online"), 5000);
    }
};

QTEST_MAIN(TestNetworkRun)
#include "tst_networkrun.moc"
