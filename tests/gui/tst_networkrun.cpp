#include "SimProcess.h"
#include "TestFiles.h"
#include "TempHome.h"
#include "UiTicks.h"

#include "app/TFerrumForm.h"
#include "common/DesktopOpener.h"
#include "common/UserDialogs.h"
#include "link/TTestDlg.h"
#include "status/TStatusForm.h"

#include "app/LangFormat.h"
#include "config/IniFile.h"
#include "config/SystemSettings.h"
#include "scalelist/ScaleListDocument.h"
#include "workflow/WorkflowRunner.h"

#include <QAction>
#include <QFile>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>

using namespace ScaleListLayout;

// Scale runs started from the main window against simulated scales on 127.0.51.x: the network
// test, Esc and the status window stopping a run, the cycle test and the online indicator.
// The user-interface thread keeps handling its events throughout: it never waits for a scale.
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
        if (form.document().modified())
            UserDialogs::queueAnswer(false); // the list before is dropped, not saved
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
    // A test may lengthen the reply time-out for itself.
    void cleanup() { IniFile(FHome.file("SYSTEM.CFG")).writeInteger("Comm", "Retry delay", 300); }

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
        // The window goes on handling its events while the run waits for the scale that does not
        // answer (seven times 300 ms).
        QVERIFY(ticksWhileBusy([&] { return form.runner().isBusy(); }, 3));
        QTRY_VERIFY_WITH_TIMEOUT(!form.runner().isBusy(), 30000);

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
        // The run's text, then the line the window adds at its end.
        QTRY_COMPARE(status->lines(), form.statusText().Lines() + QStringList { LangFormat("sRunSummary", { "2", "1", "0" }) });
        QVERIFY(form.statusText().Lines().last().startsWith(QStringLiteral("Last test time:")));
        QCOMPARE(status->currentRow(), 4);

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
        // Each reply is waited for a minute: a run that waited for the silent scale instead of
        // ending its wait at the stop would not end in time.
        QVERIFY(IniFile(FHome.file("SYSTEM.CFG")).writeInteger("Comm", "Retry delay", 60000));
        QUdpSocket first;
        QVERIFY(first.bind(QHostAddress(QStringLiteral("127.0.51.21")), 5001));

        // The stop comes while the eight sessions of the run wait for the first eight scales.
        form.actions().TestNetwork->trigger();
        TStatusForm* status = form.statusForm();
        QTRY_VERIFY_WITH_TIMEOUT(first.hasPendingDatagrams(), 10000);
        for (int row = 1; row <= 8; ++row)
            QTRY_COMPARE_WITH_TIMEOUT(status->rowState(row), QLatin1Char('D'), 10000);
        QTest::keyClick(status, Qt::Key_Escape);
        QVERIFY(!status->isVisible());
        QVERIFY(form.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!form.runner().isBusy(), 30000);
        // The connect went out once: the stop ended its wait instead of repeating it. Every
        // session's scale ends "E"; the rows no session reached keep no mark.
        first.receiveDatagram();
        QVERIFY(!first.hasPendingDatagrams());
        for (int row = 1; row <= 8; ++row)
            QCOMPARE(form.statusText().rowState(row), QLatin1Char('E'));
        for (int row = 9; row <= 10; ++row)
            QVERIFY(form.statusText().rowState(row).isNull());

        // Esc in the main window stops a run as well; a second test refuses while one runs.
        form.actions().TestNetwork->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(first.hasPendingDatagrams(), 10000);
        form.actions().TestNetwork->trigger();
        QCOMPARE(UserDialogs::takeShown(), QStringList { GetLangText(WorkflowRunner::BusyMessageKey) });
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.runner().stopRequested());
        QTRY_VERIFY_WITH_TIMEOUT(!form.runner().isBusy(), 30000);
        QVERIFY(form.statusText().rowState(9).isNull());
        form.statusForm()->close();
    }

    // The account of a scale with 20 sales reaches salelist.txt; the scale is cleared, so a second
    // upload leaves no sale in the file (it holds the records of its own run only). The combined
    // command runs from the menu too.
    void uploadAccountRunsFromTheMenu()
    {
        SimProcess scale({ QStringLiteral("--udp"), QStringLiteral("127.0.51.5:5001"), QStringLiteral("--serial-no"), QStringLiteral("5105"),
                           QStringLiteral("--class"), QStringLiteral("nolimit"), QStringLiteral("--kind"), QStringLiteral("LS"),
                           QStringLiteral("--make-sales"), QStringLiteral("20"), QStringLiteral("--seed"), QStringLiteral("7") });
        QVERIFY(scale.start());
        TFerrumForm form({});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        setList(form, { { 1, "127.0.51.5" } });
        form.scaleList().setCell(1, ColSelectionMark, "Y");
        const QString saleList = form.workDirectory() + QStringLiteral("salelist.txt");

        for (const int expected : { 20, 0 }) {
            form.actions().UploadAccount->trigger();
            QVERIFY(form.runner().isBusy());
            QTRY_VERIFY_WITH_TIMEOUT(!form.runner().isBusy(), 30000);
            QCOMPARE(form.statusText().rowState(1), QLatin1Char('O'));
            QCOMPARE(form.statusText().Lines().filter(GetLangText("sLastUploadAccount")).size(), 1);
            // The header line, then a line per sale; a run that read none may leave no file.
            QFile file(saleList);
            const qsizetype lines = file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
            QCOMPARE(qMax<qsizetype>(0, lines - 1), expected);
            form.statusForm()->close();
        }

        // "Update PLU && upload account": the upload and row 1's PLU update in one text with one
        // footer; the update file goes once every scale that names it took it.
        const QString updateFile = form.workDirectory() + QStringLiteral("shop.TXU");
        QVERIFY(writeFile(updateFile, "41\tPear\t41\t2041\t7\t410\t4\t21\t0\t0\t0\t0\t0\t0\t0\t0\t64\t0\t0\r\n"));
        form.scaleList().setCell(1, ColUpdateFile, "shop.TXU");
        QVERIFY(form.actions().UpdatePluAndUploadAccount->isEnabled());
        form.actions().UpdatePluAndUploadAccount->trigger();
        QVERIFY(form.runner().isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!form.runner().isBusy(), 30000);
        QCOMPARE(form.statusText().rowState(1), QLatin1Char('O'));
        QCOMPARE(form.statusText().Lines().filter(GetLangText("sLastUpdatePLUAndUploadAccount")).size(), 1);
        QVERIFY(form.statusText().Lines().filter(GetLangText("sLastUploadAccount")).isEmpty());
        QVERIFY(!QFile::exists(updateFile));
        form.statusForm()->close();
    }

    // The operator report reads a scale's sales without clearing them and opens its file when the
    // run has ended; the security log shows the scale's events. Both leave the scale as it was.
    void operatorReportAndSecurityLogRunFromTheMenu()
    {
        QByteArray log(256, '\xFF');
        log[103] = static_cast<char>(0xA1);
        log.replace(248, 6, QByteArray("\x26\x03\x01\x08\x05\x10", 6));
        FHome.write("securitylog.page", log);
        SimProcess scale({ QStringLiteral("--udp"), QStringLiteral("127.0.51.6:5001"), QStringLiteral("--serial-no"), QStringLiteral("5106"),
                           QStringLiteral("--class"), QStringLiteral("nolimit"), QStringLiteral("--kind"), QStringLiteral("LS"),
                           QStringLiteral("--make-sales"), QStringLiteral("6"), QStringLiteral("--security-log"), FHome.file("securitylog.page") });
        QVERIFY(scale.start());
        TFerrumForm form({});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        setList(form, { { 1, "127.0.51.6" } });
        form.scaleList().setCell(1, ColSelectionMark, "Y");
        QVERIFY(form.actions().OperatorReport->isEnabled());
        QVERIFY(form.actions().UploadSecurityLog->isEnabled());

        QByteArray first;
        for (int run = 0; run < 2; ++run) {
            FOpened.clear();
            form.actions().OperatorReport->trigger();
            QVERIFY(form.runner().isBusy());
            QTRY_VERIFY_WITH_TIMEOUT(!form.runner().isBusy(), 30000);
            QCOMPARE(form.statusText().rowState(1), QLatin1Char('O'));
            QTRY_COMPARE(FOpened.size(), 1);
            QVERIFY(FOpened.first().endsWith(QStringLiteral("OperatorReport.txt")));
            QFile report(FOpened.first());
            QVERIFY(report.open(QIODevice::ReadOnly));
            const QByteArray text = report.readAll();
            QVERIFY2(text.count('\n') >= 2, text.constData()); // the header and at least one clerk's day
            // The sales stayed on the scale: the second run reads the same.
            if (run == 0)
                first = text;
            else
                QCOMPARE(text, first);
            form.statusForm()->close();
        }

        form.actions().UploadSecurityLog->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!form.runner().isBusy(), 30000);
        QCOMPARE(form.statusText().rowState(1), QLatin1Char('O'));
        QVERIFY(form.statusText().Lines().contains(QStringLiteral("26-03-01 08:05\t<Account function>\tLock!")));
        QCOMPARE(form.statusText().Lines().filter(GetLangText("sLastUploadSecurityLog")).size(), 1);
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
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->polling(), 10000);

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
        QTRY_COMPARE_WITH_TIMEOUT(form.onlineText(), QStringLiteral("127.0.51.2 online"), 15000);
    }
};

QTEST_MAIN(TestNetworkRun)
#include "tst_networkrun.moc"
