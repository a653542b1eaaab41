/*
 * Starts the command-line service and the desktop main window on one temporary program folder and
 * checks that only the first of them to start runs the unattended work. The first case waits for
 * the service's start message on standard error. It then checks that a window built meanwhile
 * keeps all three timers off and names the service's process in its note and in the day log. That
 * window must still start nothing after the preferences are accepted, and once SIGTERM ends the
 * service, a new window runs everything. The second case reverses the order and expects the
 * service to refuse with exit code 1.
 */
#include "CliProcess.h"
#include "TempHome.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include "app/TFerrumForm.h"
#include "app/TPreferDlg.h"
#include "common/DesktopOpener.h"
#include "common/UserDialogs.h"

#include <QAction>

#include "config/SystemSettings.h"
#include "schedule/ScheduleTimer.h"
#include "schedule/TraceCodeTimer.h"
#include "status/DayLog.h"

#include <QCoreApplication>
#include <QDate>
#include <QProcess>
#include <QTest>

#include <csignal>

// The desktop program and the headless service on one program folder: whichever starts second
// leaves the scheduled jobs, the machine task timer and the trace-code timer to the first and
// says so; once the first has gone, the next start takes them.
class TestScheduleLock : public QObject
{
    Q_OBJECT
private:
    TempHome FHome;

    // True only when the window reports no unattended work and every one of the three timers is
    // stopped; a single running timer makes it false.
    static bool runsNothingUnattended(TFerrumForm& form)
    {
        return !form.runsUnattendedWork() && !form.scheduleTimer()->isCounting() && !form.machines().taskTimerOn()
            && !form.traceCodeTimer()->isOn();
    }

private slots:
    void initTestCase()
    {
        // Turns on the task timer, the trace code and the daily price update, so each timer the
        // helper checks would run if this program held the jobs.
        FHome.write("SYSTEM.CFG",
                    "[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\n[Default]\r\ntasktimer=1\r\n[Function]\r\nisShowTraceCode=1\r\n"
                    "[Schedule]\r\nUseDailyUpdatePrice=1\r\nUpdatePriceHour=23\r\nUpdatePriceMinute=59\r\n");
        FHome.write("shop.L32", "\tShop\tY\tLS\t\t127.0.118.2\t\t\tshop.TXP\t\t\t1\t0\t2026-01-01 00:00:00\t\r\n");
        LoadSystemSettings(FHome.path());
        UserDialogs::setScripted(true);
        DesktopOpener::setHandler([](const QString&) { return true; });
    }

    void theDesktopLeavesTheJobsToARunningService()
    {
        QProcess service;
        service.start(QStringLiteral(TESSRA_CLI_PATH), { QStringLiteral("--home"), FHome.path(), QStringLiteral("run-schedule"),
                                                         QStringLiteral("--list"), FHome.file(QStringLiteral("shop.L32")) });
        QByteArray told;
        // Standard error is gathered across polls, because the start message may come split over
        // several reads; the wait allows up to 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT((told += service.readAllStandardError()).contains("service started"), 30000);
        {
            TFerrumForm form({});
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QVERIFY(runsNothingUnattended(form));
            const QString holder = QStringLiteral("tessra-cli, process %1").arg(service.processId());
            QVERIFY2(form.unattendedWorkNote().contains(holder), qPrintable(form.unattendedWorkNote()));
            const QByteArray log = readFile(DayLog::fileName(FHome.path(), QDate::currentDate()));
            QVERIFY2(log.contains(holder.toUtf8()), log.constData());
            // OK in the preferences stores the schedule but starts no timer of the window's.
            form.actions().Preferences->trigger();
            QTRY_VERIFY(form.preferencesDialog()->isVisible());
            form.preferencesDialog()->accept();
            QVERIFY(runsNothingUnattended(form));
        }
        ::kill(static_cast<pid_t>(service.processId()), SIGTERM);
        QVERIFY(service.waitForFinished(30000));
        // 143 is 128 plus 15, the number of SIGTERM, so the service is expected to end with that
        // code after the signal.
        QCOMPARE(service.exitCode(), 143);

        // The service has gone: the next window runs them.
        TFerrumForm form({});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.runsUnattendedWork());
        QVERIFY(form.scheduleTimer()->isCounting() && form.machines().taskTimerOn() && form.traceCodeTimer()->isOn());
        QVERIFY(form.unattendedWorkNote().isEmpty());
    }

    void theServiceLeavesTheJobsToAnOpenWindow()
    {
        TFerrumForm form({});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.runsUnattendedWork());
        // The window above now holds the jobs, so the service started here exits with code 1,
        // names this test's own process as the holder and never reports that it started.
        const CliRun service = runCli(FHome.path(), { QStringLiteral("run-schedule"), QStringLiteral("--list"), FHome.file(QStringLiteral("shop.L32")) });
        QCOMPARE(service.code, 1);
        QVERIFY2(service.err.contains(QStringLiteral("process %1").arg(QCoreApplication::applicationPid())), qPrintable(service.err));
        QVERIFY2(!service.err.contains(QStringLiteral("service started")), qPrintable(service.err));
    }
};

QTEST_MAIN(TestScheduleLock)
#include "tst_schedulelock.moc"
