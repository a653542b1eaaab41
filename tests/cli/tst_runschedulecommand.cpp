/*
 * Runs the run-schedule command in process against a temporary home and checks each refusal from a
 * data table. Each row supplies SYSTEM.CFG contents, extra arguments, a TESSRA_TEST_CLOCK value
 * and a text the error output must hold. The test always writes shop.L32 beside the settings, so
 * only the cause the row names can fail. It then sets the clock variable around the run and
 * expects exit 2 with no "service started" text.
 */
#include "InProcessCli.h"
#include "TempHome.h"

#include <QTest>

// The service refuses to start, with exit status 2 and the reason, when it has no scale list to
// work on or the test clock it is given cannot be read; it never begins to wait for jobs then.
class TestRunScheduleCommand : public QObject
{
    Q_OBJECT
private slots:
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("testClock");
        QTest::addColumn<QString>("message");
        // Every row starts from these language lines; the stored-list row appends an [Applition]
        // section naming a list file that is never written.
        const QByteArray english = "[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\n";
        QTest::newRow("no list given or stored") << english << QStringList() << QByteArray() << QStringLiteral("no scale list: give --list");
        QTest::newRow("the stored list is gone") << english + "[Applition]\r\nSetIpConfig=gone.L32\r\n" << QStringList() << QByteArray()
                                                << QStringLiteral("no scale list: gone.L32 (SYSTEM.CFG [Applition] \"SetIpConfig\") does not exist");
        QTest::newRow("the list given is missing") << english << QStringList { QStringLiteral("--list"), QStringLiteral("missing.L32") }
                                                  << QByteArray() << QStringLiteral("missing.L32");
        // shop.L32 exists in these two rows, so the refusal can only come from the clock value:
        // one gives a time with no speed after it, the other a speed above the 100000 limit the
        // message names.
        QTest::newRow("test clock without a speed") << english << QStringList { QStringLiteral("--list"), QStringLiteral("shop.L32") }
                                                   << QByteArray("2026-03-04T07:59:00") << QStringLiteral("TESSRA_TEST_CLOCK");
        QTest::newRow("test clock too fast") << english << QStringList { QStringLiteral("--list"), QStringLiteral("shop.L32") }
                                            << QByteArray("2026-03-04T07:59:00 1000000") << QStringLiteral("speed 1 to 100000");
    }
    void refusals()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, testClock);
        QFETCH(QString, message);
        TempHome home;
        home.write("SYSTEM.CFG", settings);
        home.write("shop.L32", "\tShop\tY\tLS\t\t127.0.117.2\t\t\tshop.TXP\t\t\t1\t0\t2026-01-01 00:00:00\t\r\n");
        // Cleared straight after the run and before any check, so a failing QCOMPARE cannot leave
        // the variable set for the next row or test.
        qputenv("TESSRA_TEST_CLOCK", testClock);
        const CliRun run = runCliInProcess(home.path(), QStringList { QStringLiteral("run-schedule") } + arguments);
        qunsetenv("TESSRA_TEST_CLOCK");
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY2(!run.err.contains(QStringLiteral("service started")), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestRunScheduleCommand)
#include "tst_runschedulecommand.moc"
