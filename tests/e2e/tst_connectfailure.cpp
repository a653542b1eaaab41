/*
 * Runs test-network with one list row against a scale that cannot be connected. The scale is a
 * bound socket that never answers, a simulator told to refuse, or the broadcast address, which the
 * system will not send to. Each case expects exit code 1, an "E" mark for the row on the error
 * stream, and a given reason on the line after "Connect...failed!". The silent and refusing cases
 * then check how many datagrams the scale side received.
 */
#include "CliProcess.h"
#include "SimProcess.h"
#include "TestFiles.h"

#include "link/DatagramSocket.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// tessra-cli test-network against one scale that cannot be connected: the line under
// "Connect...failed!" says why, in the status text printed and in the report.
class TestConnectFailure : public QObject
{
    Q_OBJECT
private slots:
    void connectFailureSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no answer") << QByteArray("127.0.92.2") << "silent" << "No answer after 7 tries of 40 ms";
        QTest::newRow("refused") << QByteArray("127.0.92.3") << "refusing" << "The scale refused the connection";
        // The system refuses to send there: no broadcast permission on the socket, or no route.
        QTest::newRow("port error") << QByteArray("255.255.255.255") << "none" << "Port error: UDP send to 255.255.255.255:5001: ";
    }
    void connectFailureSaysWhy()
    {
        QFETCH(QByteArray, address);
        QFETCH(QString, scale);
        QFETCH(QString, reason);
        QTemporaryDir home;
        QVERIFY(writeFile(home.filePath(QStringLiteral("SYSTEM.CFG")), "[Comm]\r\nRetry delay=40\r\n[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\n"));
        const QString list = home.filePath(QStringLiteral("shop.L32"));
        // A single tab-separated list row; the address sits in its address column.
        QVERIFY(writeFile(list, "\tShop\t\tLS-1\t\t" + address + "\t\t\t\t\t\t1\t0\t2026-01-01 00:00:00\t\r\n"));
        DatagramSocket silent;
        std::unique_ptr<SimProcess> refusing;
        if (scale == QLatin1String("silent"))
            QVERIFY(silent.bind(QHostAddress(QString::fromLatin1(address)), 5001));
        if (scale == QLatin1String("refusing")) {
            refusing = std::make_unique<SimProcess>(QStringList { "--udp", QString::fromLatin1(address) + ":5001", "--serial-no", "7", "--class",
                                                                  "1024", "--kind", "LB", "--refuse", "1" });
            QVERIFY(refusing->start());
        }

        const CliRun run = runCli(home.path(), { QStringLiteral("test-network"), QStringLiteral("--list"), list });
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("row 1 (%1): E").arg(QString::fromLatin1(address))), qPrintable(run.err));
        const QStringList lines = run.out.split(QLatin1Char('\n'));
        const qsizetype failed = lines.indexOf(QStringLiteral("Connect...failed!"));
        QVERIFY2(failed > 0, qPrintable(run.out));
        // Only a prefix is checked; the port-error reason ends in ": " because the system's own
        // error text follows.
        QVERIFY2(lines.at(failed + 1).startsWith(reason), qPrintable(lines.at(failed + 1)));
        if (refusing) {
            QCOMPARE(refusing->stop(), 0);
            // The refusing simulator got exactly the one connect datagram, and the CLI did not
            // repeat it after the refusal.
            QCOMPARE(refusing->statistic(QStringLiteral("received")), 1);
        }
        if (scale == QLatin1String("silent")) {
            char buffer[512];
            int sends = 0;
            // Counts queued datagrams until receive returns a negative value.
            while (silent.receive(buffer, sizeof buffer, 0) >= 0)
                ++sends;
            // Seven datagrams, matching the "7 tries" in the reason.
            QCOMPARE(sends, 7);
        }
    }
};

QTEST_GUILESS_MAIN(TestConnectFailure)
#include "tst_connectfailure.moc"
