#include "CliProcess.h"
#include "ScaleListLine.h"
#include "SimProcess.h"
#include "SimRecords.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include "status/DayLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// "Download data" through tessra-cli to a fleet of simulated scales served in parallel sessions:
// each scale gets the images built for it and nothing of another's, and a stop in the middle of
// many transfers ends them all at once, leaves whole blocks in the day's log and a list that a
// second run completes.
namespace {

QByteArray txpFile(int count, const QByteArray& name)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += QByteArray::number(i) + "\t" + name + " " + QByteArray::number(i) + "\t" + QByteArray::number(i) + "\t"
            + QByteArray::number(1000 + i) + "\t7\t" + QByteArray::number(100 + i) + "\t4\t21\t0\t0\t0\t0\t0\t0\t0\t0\t64\t0\t0\r\n";
    return text;
}

// A label file of the old form: a 296-byte header with the width and height, then the bitmap.
QByteArray labelFile(int width, int height, char fill)
{
    QByteArray bytes(296, '\0');
    bytes[2] = char(width);
    bytes[4] = char(height);
    return bytes + QByteArray(width / 8 * height, fill);
}

QByteArray listLine(int row, const QByteArray& address, const QByteArray& pluFile, const QByteArray& label = {})
{
    return scaleListLine(row, { .department = "Shop",
                                .selectionMark = "Y",
                                .labelScale = "LS-" + QByteArray::number(row),
                                .address = address,
                                .labelD0 = label,
                                .pluFile = pluFile });
}

QString fleetState(const QString& directory, const QString& address)
{
    return QDir(directory).filePath(address);
}

QByteArray allMemory(const QMap<int, QByteArray>& memory)
{
    QByteArray bytes;
    for (const QByteArray& block : memory)
        bytes += block;
    return bytes;
}

// The day's log cut into the blocks that begin with the download's line of "-".
QList<QByteArray> logBlocks(const QByteArray& log)
{
    const QByteArray separator = QByteArray(48, '-') + "\r\n";
    QList<QByteArray> blocks;
    qsizetype at = log.indexOf(separator);
    while (at >= 0) {
        const qsizetype next = log.indexOf(separator, at + separator.size());
        blocks.append(log.mid(at, next < 0 ? -1 : next - at));
        at = next;
    }
    return blocks;
}

} // namespace

class TestParallelDownload : public QObject
{
    Q_OBJECT
private slots:
    // Two scales of different classes, each with its own PLU and label files, served at once:
    // each one's memory ends exactly as when the same list is served one scale after another,
    // with its own PLU names and label and none of the other's.
    void eachScaleHoldsExactlyItsOwnImages()
    {
        QTemporaryDir home;
        QVERIFY(writeFile(home.filePath(QStringLiteral("SYSTEM.CFG")), "[Comm]\r\nRetry delay=1000\r\n[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\n"));
        QVERIFY(writeFile(home.filePath(QStringLiteral("fruit.TXP")), txpFile(12, "Fruit")));
        QVERIFY(writeFile(home.filePath(QStringLiteral("meat.TXP")), txpFile(30, "Meat")));
        QVERIFY(writeFile(home.filePath(QStringLiteral("fruit.SCR")), labelFile(64, 8, '\x55')));
        QVERIFY(writeFile(home.filePath(QStringLiteral("meat.SCR")), labelFile(96, 16, '\x33')));
        const QString list = home.filePath(QStringLiteral("shop.L32"));
        QVERIFY(writeFile(list, listLine(1, "127.0.94.2", "fruit.TXP", "fruit.SCR") + listLine(2, "127.0.94.3", "meat.TXP", "meat.SCR")));

        // The same list downloaded in two sessions and in one, each to a fleet of its own.
        QMap<int, QByteArray> memory[2][2];
        for (const int sessions : { 2, 1 }) {
            QTemporaryDir state;
            SimProcess fleet({ QStringLiteral("--fleet"), QStringLiteral("127.0.94.2-127.0.94.3"), QStringLiteral("--class"), QStringLiteral("1024"),
                               QStringLiteral("--class"), QStringLiteral("nolimit@127.0.94.3"), QStringLiteral("--kind"), QStringLiteral("LB"),
                               QStringLiteral("--kind"), QStringLiteral("LS@127.0.94.3"), QStringLiteral("--state"), state.path() });
            QVERIFY(fleet.start());
            const CliRun run = runCli(home.path(), { QStringLiteral("download"), QStringLiteral("--list"), list, QStringLiteral("--plu"),
                                                     QStringLiteral("--label-d0"), QStringLiteral("--sessions"), QString::number(sessions) });
            QCOMPARE(fleet.stop(), 0);
            QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
            QVERIFY(run.out.contains(QStringLiteral("Scale PLU Type: 1024 PLU")));
            QVERIFY(run.out.contains(QStringLiteral("Scale PLU Type: No Limit")));
            const int at = sessions == 2 ? 0 : 1;
            memory[at][0] = savedMemory(fleetState(state.path(), QStringLiteral("127.0.94.2")));
            memory[at][1] = savedMemory(fleetState(state.path(), QStringLiteral("127.0.94.3")));
        }
        for (int scale = 0; scale < 2; ++scale) {
            QVERIFY(!memory[0][scale].isEmpty());
            QCOMPARE(memory[0][scale].keys(), memory[1][scale].keys());
            QVERIFY(memory[0][scale] == memory[1][scale]);
        }
        const QByteArray fruitScale = allMemory(memory[0][0]);
        const QByteArray meatScale = allMemory(memory[0][1]);
        QVERIFY(fruitScale.contains("Fruit 12") && !fruitScale.contains("Meat"));
        QVERIFY(meatScale.contains("Meat 30") && !meatScale.contains("Fruit"));
        QVERIFY(fruitScale.contains(QByteArray(8, '\x55')) && !fruitScale.contains(QByteArray(8, '\x33')));
        QVERIFY(meatScale.contains(QByteArray(8, '\x33')) && !meatScale.contains(QByteArray(8, '\x55')));
    }

    // Ctrl+C while 32 scales are being sent to at once: every session's wait ends at once (the
    // run is over well within one retry interval), each cut scale ends "E", the day's log holds
    // each scale's block whole, and the same command run again completes every scale.
    void aStopDuringAParallelDownloadEndsEverySession()
    {
        constexpr int Scales = 32;
        constexpr int RetryDelayMs = 20000;
        QTemporaryDir home;
        QTemporaryDir state;
        QVERIFY(writeFile(home.filePath(QStringLiteral("SYSTEM.CFG")), "[Comm]\r\nRetry delay=" + QByteArray::number(RetryDelayMs)
                              + "\r\n[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\n"));
        QVERIFY(writeFile(home.filePath(QStringLiteral("shop.TXP")), txpFile(400, "Item")));
        const QString list = home.filePath(QStringLiteral("shop.L32"));
        QByteArray lines;
        for (int row = 1; row <= Scales; ++row)
            lines += listLine(row, "127.0.95." + QByteArray::number(row + 1), "shop.TXP");
        QVERIFY(writeFile(list, lines));
        const QString transcript = home.filePath(QStringLiteral("sim.log"));
        // Every reply held back 20 ms: each scale takes seconds, so the stop finds them at work.
        SimProcess fleet({ QStringLiteral("--fleet"), QStringLiteral("127.0.95.2-127.0.95.33"), QStringLiteral("--class"), QStringLiteral("1024"),
                           QStringLiteral("--kind"), QStringLiteral("LB"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("--state"),
                           state.path(), QStringLiteral("--transcript"), transcript });
        QVERIFY(fleet.start());
        const QStringList arguments { QStringLiteral("--home"), home.path(), QStringLiteral("download"), QStringLiteral("--list"), list,
                                      QStringLiteral("--plu"), QStringLiteral("--sessions"), QString::number(Scales) };

        QProcess cli;
        cli.start(QStringLiteral(TESSRA_CLI_PATH), arguments);
        QVERIFY(cli.waitForStarted(10000));
        // PLU records reach the last row's scale: every session is at work.
        const QString lastTranscript = home.filePath(QStringLiteral("sim-127.0.95.33.log"));
        const auto writesReached = [&] {
            const QList<QByteArray> packets = transcriptLines(lastTranscript);
            return packets.size() > countStarting(packets, "0e ");
        };
        QTRY_VERIFY_WITH_TIMEOUT(writesReached() || cli.state() == QProcess::NotRunning, 60000);
        QCOMPARE(cli.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
        QElapsedTimer sinceStop;
        sinceStop.start();
        QVERIFY(cli.waitForFinished(RetryDelayMs));
        QVERIFY2(sinceStop.elapsed() < RetryDelayMs, qPrintable(QString::number(sinceStop.elapsed())));
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), 130);
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("row %1 (127.0.95.33): E").arg(Scales)), qPrintable(err));
        QCOMPARE(err.count(QStringLiteral(": E")) + err.count(QStringLiteral(": O")), Scales);

        // Each block names one scale and ends as its scale ended; no scale has two.
        const QByteArray log = readFile(DayLog::fileName(home.path(), QDate::currentDate()));
        QVERIFY2(log.contains("The run was stopped by the user.\r\n"), log.constData());
        const QList<QByteArray> blocks = logBlocks(log);
        QCOMPARE(blocks.size(), Scales);
        QSet<QByteArray> named;
        for (const QByteArray& block : blocks) {
            QCOMPARE(block.count("IP/SN: "), 1);
            const qsizetype at = block.indexOf("IP/SN: ") + 7;
            const QByteArray address = block.mid(at, block.indexOf('\r', at) - at);
            named.insert(address);
            const bool done = err.contains(QStringLiteral("(%1): O").arg(QLatin1String(address)));
            QVERIFY2(done == block.contains("Disconnect...\r\nOK!\r\n"), block.constData());
        }
        QCOMPARE(named.size(), Scales);

        const CliRun again = runCli(home.path(), arguments.mid(2), 240000);
        QVERIFY2(again.code == 0, qPrintable(again.out + again.err));
        QCOMPARE(again.err.count(QStringLiteral(": O")), Scales);
        QCOMPARE(fleet.stop(), 0);
        // Every scale, cut or not, ends with the memory of the first.
        const QMap<int, QByteArray> first = savedMemory(fleetState(state.path(), QStringLiteral("127.0.95.2")));
        QVERIFY(!first.isEmpty());
        for (int host = 3; host <= Scales + 1; ++host)
            QVERIFY2(savedMemory(fleetState(state.path(), QStringLiteral("127.0.95.%1").arg(host))) == first, qPrintable(QString::number(host)));
    }
};

QTEST_GUILESS_MAIN(TestParallelDownload)
#include "tst_paralleldownload.moc"
