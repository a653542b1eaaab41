/*
 * Each test starts a tessra-scale-sim process, or none for the failure rows, runs ping through
 * runCli with a temporary folder as home, stops the simulator and checks the exit code and the
 * printed lines. The data-driven report test appends each row's simulator options to a fixed UDP
 * setup. It also reads the simulator's transcript to check the packets exchanged. The serial test
 * joins CLI and simulator through a socat pty pair named in SYSTEM.CFG, and the failure rows pair
 * a settings text and an address with an expected exit code and message.
 */
#include "CliProcess.h"
#include "PtyPair.h"
#include "SimProcess.h"
#include "SimRecords.h"
#include "TestFiles.h"

#include "link/ScalePacket.h"

#include <QTemporaryDir>
#include <QTest>

// tessra-cli ping against tessra-scale-sim processes on 127.0.32.x and on a socat pty.
class TestPing : public QObject
{
    Q_OBJECT
private slots:
    void pingReportsTheScale_data()
    {
        // scale holds simulator options appended after the fixed ones; lines holds whole output
        // lines that must each appear exactly.
        QTest::addColumn<QStringList>("scale");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("1024 PLU") << QStringList { "--class", "1024", "--kind", "LB", "--firmware", "5100" }
                                  << QStringList { "connect: ok", "Scale PLU Type: 1024 PLU", "Scale Message Type: 197 Message",
                                                   "scale kind: LB", "name width: 36", "firmware number: 5100", "disconnect: ok" };
        QTest::newRow("5120 PLU, 1221 messages")
            << QStringList { "--class", "5120", "--kind", "LB", "--message-class", "1" }
            << QStringList { "Scale PLU Type: 5120 PLU", "Scale Message Type: 1221 Message", "PLU class: 1 (5120 PLU)" };
        QTest::newRow("no limit LS, font 4, 300 messages, width 24")
            << QStringList { "--class", "nolimit", "--kind", "LS", "--font-type", "4", "--message-count", "300", "--name-width", "24" }
            << QStringList { "Scale PLU Type: No Limit", "Scale Message Type: 300 Message", "scale kind: LS", "font type: 4",
                             "message count: 300", "name width: 24" };
        // With no limit, message class 2 is expected to report 20000 messages, where class 1 on a
        // 5120 scale reports 1221.
        QTest::newRow("no limit LP") << QStringList { "--class", "nolimit", "--kind", "LP", "--message-class", "2" }
                                     << QStringList { "scale kind: LP", "Scale Message Type: 20000 Message" };
    }
    void pingReportsTheScale()
    {
        QFETCH(QStringList, scale);
        QFETCH(QStringList, lines);
        QTemporaryDir home;
        const QString transcript = home.filePath(QStringLiteral("transcript.txt"));
        SimProcess sim(QStringList { "--udp", "127.0.32.2:5001", "--serial-no", "7", "--transcript", transcript } + scale);
        QVERIFY(sim.start());
        const CliRun run = runCli(home.path(), { QStringLiteral("ping"), QStringLiteral("127.0.32.2") });
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
        // Splitting on newlines makes each expected entry match a whole printed line, not a
        // substring of one.
        const QStringList printed = run.out.split(QLatin1Char('\n'));
        for (const QString& line : lines)
            QVERIFY2(printed.contains(line), qPrintable(line + QStringLiteral(" not in:\n") + run.out));
        QVERIFY(run.out.contains(QStringLiteral("scale number: 2130714626")));
        const QList<QByteArray> packets = transcriptLines(transcript);
        // Exactly four packets. The first and the fourth carry the scale number, as the next lines
        // check by prefix.
        QCOMPARE(packets.size(), 4);
        // The same number packed by IntToBcd with length 8, then hex-encoded to match the
        // transcript's text form.
        const QByteArray number = IntToBcd(2130714626, 8).toHex();
        QVERIFY(packets.first().startsWith("0e 00001 " + number));
        QVERIFY(packets.at(3).startsWith("0e 00002 " + number));
    }

    void pingOverTheConfiguredSerialPort()
    {
        // Without socat no pty pair can be made, so the test is skipped instead of failing.
        if (!PtyPair::available())
            QSKIP("socat is not installed (scripts/install-deps installs it)");
        QTemporaryDir home;
        PtyPair pty(home.path());
        QVERIFY(pty.start());
        // Port=3 selects COM3, and "COM3 Device" maps it to the pty's PC side. BaudRate=4 is
        // expected to show as 115200 in the link line. The ping target is the simulator's
        // eight-digit serial number, not an IP address.
        QVERIFY(writeFile(home.filePath(QStringLiteral("SYSTEM.CFG")), "[Comm]\r\nPort=3\r\nBaudRate=4\r\nCOM3 Device=" + pty.pcSide().toUtf8() + "\r\n"));
        SimProcess sim({ "--serial", pty.scaleSide(), "--serial-no", "12345678", "--class", "1024", "--kind", "LB" });
        QVERIFY(sim.start());
        const CliRun run = runCli(home.path(), { QStringLiteral("ping"), QStringLiteral("12345678") });
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
        QVERIFY(run.out.contains(QStringLiteral("link: serial COM3 (%1) at 115200 baud").arg(pty.pcSide())));
        QVERIFY(run.out.contains(QStringLiteral("Scale PLU Type: 1024 PLU")));
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // A 20 ms retry delay keeps the unreachable case short. Exit code 1 marks a failed link,
        // and 2 marks an argument rejected before any link is tried.
        QTest::newRow("no scale answers") << QByteArray("[Comm]\r\nRetry delay=20\r\n") << "127.0.32.9" << 1 << "connect: failed";
        QTest::newRow("address of seven characters") << QByteArray() << "1.1.1.1" << 2 << "is not a scale address";
        // Nine digits are rejected, while the serial test's eight-digit number is accepted.
        QTest::newRow("serial number of nine digits") << QByteArray() << "123456789" << 2 << "is not a scale address";
        QTest::newRow("serial port that does not exist")
            << QByteArray("[Comm]\r\nPort=4\r\nCOM4 Device=/dev/tessra-no-such-port\r\n") << "12345678" << 1 << "tessra-no-such-port";
    }
    void failures()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, address);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir home;
        // With empty settings no SYSTEM.CFG is written, so the CLI runs on its defaults.
        if (!settings.isEmpty())
            QVERIFY(writeFile(home.filePath(QStringLiteral("SYSTEM.CFG")), settings));
        const CliRun run = runCli(home.path(), { QStringLiteral("ping"), address });
        QCOMPARE(run.code, exitCode);
        // The message may appear on either stream, so both are searched together.
        QVERIFY2((run.out + run.err).contains(message), qPrintable(run.out + run.err));
    }
};

QTEST_GUILESS_MAIN(TestPing)
#include "tst_ping.moc"
