#include "CliProcess.h"
#include "PtyPair.h"
#include "SimProcess.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// "Broadcast data" through tessra-cli to three simulated scales sharing one serial line, one of
// which misses packets: what BROADCST.LOG says after each pass, which scales the second pass
// reaches, and what the scales' memory holds at the end.
namespace {

constexpr int RecordSize = 261;

QByteArray listLine(const QByteArray& department, const QByteArray& address, const QByteArray& pluFile, int row)
{
    return "\t" + department + "\tY\tLS-" + QByteArray::number(row) + "\t\t" + address + "\t\t\t" + pluFile + "\t\t\t" + QByteArray::number(row)
        + "\t0\t2026-01-01 00:00:00\t\r\n";
}

int countStarting(const QByteArray& transcript, const QByteArray& prefix)
{
    int count = 0;
    for (const QByteArray& line : transcript.split('\n'))
        count += line.startsWith(prefix) ? 1 : 0;
    return count;
}

// The records of an image file that a broadcast writes: every one, except blank message blocks
// past the 197 standard messages.
int recordsSent(const QByteArray& image, bool messages)
{
    int sent = 0;
    for (qsizetype at = 0; at < image.size(); at += RecordSize) {
        if (messages && at / RecordSize > 197 && image.mid(at + 3, 256) == QByteArray(256, '\xFF'))
            continue;
        ++sent;
    }
    return sent;
}

QMap<int, QByteArray> savedMemory(const QString& state)
{
    QMap<int, QByteArray> memory;
    for (const QByteArray& line : readFile(QDir(state).filePath(QStringLiteral("memory.txt"))).split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2)
            memory.insert(parts[0].toInt(), QByteArray::fromHex(parts[1]));
    }
    return memory;
}

// The passes of a log: the lines after each empty line that opens a pass.
QList<QStringList> passesOf(const QByteArray& log)
{
    QList<QStringList> passes;
    const QStringList lines = QString::fromLatin1(log).split(QStringLiteral("\r\n"));
    for (const QString& line : lines) {
        if (line.isEmpty()) {
            passes.append(QStringList());
            continue;
        }
        if (!passes.isEmpty())
            passes.last().append(line);
    }
    while (!passes.isEmpty() && passes.last().isEmpty())
        passes.removeLast();
    return passes;
}

// A home whose COM1 is the pc side of line, with five PLUs and their messages, and a list of
// scales 11, 12 and 13 in shop.L32.
bool prepareHome(const QTemporaryDir& home, const PtyPair& line)
{
    return writeFile(home.filePath(QStringLiteral("SYSTEM.CFG")),
                     "[Comm]\r\nPort=1\r\nCOM1 Device=" + line.pcSide().toUtf8()
                         + "\r\nRetry delay=100\r\nBroadcast delay=5\r\nClear 64K delay=20\r\nFlash data delay=20\r\n"
                           "[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\n")
        && QFile::copy(QStringLiteral(TESSRA_TEST_DATA_DIR "/images/five.TXP"), home.filePath(QStringLiteral("five.TXP")))
        && writeFile(home.filePath(QStringLiteral("five.MSG")), "Fresh\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n")
        && writeFile(home.filePath(QStringLiteral("shop.L32")),
                     listLine("Fruit", "11", "five.TXP", 1) + listLine("Meat", "12", "", 2) + listLine("Fish", "13", "", 3));
}

} // namespace

class TestBroadcastEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!PtyPair::available())
            QSKIP("socat is not installed (scripts/install-deps installs it)");
    }

    void threeScalesOnOneLineOneMissingPackets()
    {
        QTemporaryDir home;
        QTemporaryDir state;
        PtyPair line(home.path());
        QVERIFY(line.start());
        QVERIFY(prepareHome(home, line));
        const QString list = home.filePath(QStringLiteral("shop.L32"));
        const QString transcript = home.filePath(QStringLiteral("bus.log"));
        // Scale 13 loses two packets of the first pass and none after.
        SimProcess sim({ QStringLiteral("--serial"), line.scaleSide(), QStringLiteral("--serial-no"), QStringLiteral("11,12,13"),
                         QStringLiteral("--class"), QStringLiteral("1024"), QStringLiteral("--kind"), QStringLiteral("LB"),
                         QStringLiteral("--drop"), QStringLiteral("0.05@13"), QStringLiteral("--drop-limit"), QStringLiteral("2@13"),
                         QStringLiteral("--state"), state.path(), QStringLiteral("--transcript"), transcript });
        QVERIFY(sim.start());

        const CliRun run = runCli(home.path(), { QStringLiteral("broadcast"), QStringLiteral("--list"), list, QStringLiteral("--scale-type"),
                                                 QStringLiteral("1024"), QStringLiteral("--clear-account"), QStringLiteral("--units"),
                                                 QStringLiteral("--yes") });
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
        QVERIFY2(run.err.contains(QStringLiteral("stop responding")), qPrintable(run.err));
        // The second pass followed at once: no question whether to broadcast again.
        QVERIFY2(!run.err.contains(QStringLiteral("broadcast to these scales again")), qPrintable(run.err));
        QVERIFY(run.err.contains(QStringLiteral("BROADCST.LOG")));
        QVERIFY2(run.out.contains(QStringLiteral("Flush data...")), qPrintable(run.out));

        const QByteArray plu = readFile(home.filePath(QStringLiteral("PLU.USR")));
        const QByteArray messages = readFile(home.filePath(QStringLiteral("MES.USR")));
        QVERIFY(!plu.isEmpty() && !messages.isEmpty());
        // Two clears, the records, the clear-account and unit records; the flush is not counted.
        const int sent = 2 + recordsSent(plu, false) + recordsSent(messages, true) + 2;
        const QString all = QStringLiteral("%1/%1").arg(sent);

        const QList<QStringList> passes = passesOf(readFile(home.filePath(QStringLiteral("BROADCST.LOG"))));
        QCOMPARE(passes.size(), 2);
        const QRegularExpression time(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
        for (int pass = 0; pass < 2; ++pass) {
            const QStringList& lines = passes.at(pass);
            QVERIFY2(lines.size() >= 10, qPrintable(lines.join(u'|')));
            QCOMPARE(lines.at(0), QStringLiteral(" ***Broadcast counter:%1").arg(pass));
            QCOMPARE(lines.at(1), QStringLiteral(">>Broadcast start time:"));
            QVERIFY(time.match(lines.at(2)).hasMatch());
            QCOMPARE(lines.at(3), QStringLiteral(">>Broadcast end time:"));
            QVERIFY(time.match(lines.at(4)).hasMatch());
            QCOMPARE(lines.mid(5, 6), (QStringList { QStringLiteral(">>Broadcast data"), QStringLiteral("PLU.USR"), QStringLiteral("MES.USR"),
                                                     QStringLiteral("CLEARACT.USR"), QStringLiteral("UNITS.USR"),
                                                     QStringLiteral(">>Broadcast result:") }));
        }
        // Both passes started with the same run.
        QCOMPARE(passes.at(0).at(2), passes.at(1).at(2));

        const QStringList first = passes.at(0).mid(11);
        QCOMPARE(first.size(), 3);
        QCOMPARE(first.at(0), QStringLiteral("S/N:             11\tOK!\t") + all);
        QCOMPARE(first.at(1), QStringLiteral("S/N:             12\tOK!\t") + all);
        const QRegularExpression missing(QStringLiteral("^S/N:             13\tData error!\t(\\d+)/%1$").arg(sent));
        const QRegularExpressionMatch match = missing.match(first.at(2));
        QVERIFY2(match.hasMatch(), qPrintable(first.at(2)));
        QVERIFY(match.captured(1).toInt() < sent);
        QCOMPARE(passes.at(1).mid(11), QStringList { QStringLiteral("S/N:             13\tOK!\t") + all });

        // Each scale's own transcript: the second pass reached scale 13 alone (a lost packet is
        // not in the transcript, so scale 13 may show fewer of its six connects).
        for (int number = 11; number <= 12; ++number) {
            const QByteArray lines = readFile(home.filePath(QStringLiteral("bus-%1.log").arg(number)));
            QCOMPARE(countStarting(lines, "0e 00001"), 3);
            QCOMPARE(countStarting(lines, "0e 00034"), 1);
        }
        const QByteArray third = readFile(home.filePath(QStringLiteral("bus-13.log")));
        QVERIFY(countStarting(third, "0e 00001") >= 4 && countStarting(third, "0e 00001") <= 6);
        QVERIFY(countStarting(third, "0e 00034") >= 1);

        // Every scale ends with the PLU records in its memory.
        for (int number = 11; number <= 13; ++number) {
            const QMap<int, QByteArray> memory = savedMemory(QDir(state.path()).filePath(QString::number(number)));
            for (qsizetype at = 0; at < plu.size(); at += RecordSize) {
                const QByteArray record = plu.mid(at, RecordSize);
                QCOMPARE(memory.value(quint8(record[1]) | (quint8(record[2]) << 8)), record.mid(3, 256));
            }
        }
    }

    // Ctrl+C in the middle of the image blocks stops the broadcast like Cancel: every scale is
    // sent the broadcast disconnects before tessra-cli ends, so none is left not responding; the
    // run says it was stopped and the exit status is 130.
    void interruptLetsTheScalesGo()
    {
        QTemporaryDir home;
        QTemporaryDir state;
        PtyPair line(home.path());
        QVERIFY(line.start());
        QVERIFY(prepareHome(home, line));
        const QString transcript = home.filePath(QStringLiteral("bus.log"));
        SimProcess sim({ QStringLiteral("--serial"), line.scaleSide(), QStringLiteral("--serial-no"), QStringLiteral("11,12,13"),
                         QStringLiteral("--class"), QStringLiteral("1024"), QStringLiteral("--kind"), QStringLiteral("LB"),
                         QStringLiteral("--state"), state.path(),
                         QStringLiteral("--transcript"), transcript });
        QVERIFY(sim.start());

        QProcess cli;
        cli.start(QStringLiteral(TESSRA_CLI_PATH), { QStringLiteral("--home"), home.path(), QStringLiteral("broadcast"), QStringLiteral("--list"),
                                                     home.filePath(QStringLiteral("shop.L32")), QStringLiteral("--scale-type"),
                                                     QStringLiteral("1024"), QStringLiteral("--yes") });
        QByteArray out;
        while (!out.contains("Broadcasting")) {
            QVERIFY2(cli.waitForReadyRead(30000), out.constData());
            out += cli.readAllStandardOutput();
        }
        ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), 130);
        out += cli.readAllStandardOutput();
        QVERIFY2(out.contains("The run was stopped by the user.\n"), out.constData());
        QCOMPARE(sim.stop(), 0);

        for (int number = 11; number <= 13; ++number) {
            const QByteArray lines = readFile(home.filePath(QStringLiteral("bus-%1.log").arg(number)));
            QCOMPARE(countStarting(lines, "0e 00001"), 3);
            // The first disconnect ends the scale's broadcast session; the repeats are for scales that missed it.
            QCOMPARE(countStarting(lines, "0e 00002"), 1);
            QCOMPARE(countStarting(lines, "0e 00034"), 0);
        }
    }

    void wrongCommandLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no scale type") << QStringList {} << QStringLiteral("usage:");
        QTest::newRow("unknown scale type") << QStringList { "--scale-type", "2048" } << QStringLiteral("--scale-type must be 1024 or 5120");
        QTest::newRow("missing PLU file") << QStringList { "--scale-type", "5120", "--plu-file", "nowhere.TXP" } << QStringLiteral("nowhere.TXP");
        QTest::newRow("missing label file") << QStringList { "--scale-type", "5120", "--label-d0-file", "gone.SCR" } << QStringLiteral("gone.SCR");
        QTest::newRow("bad pass limit") << QStringList { "--scale-type", "5120", "--max-passes", "x" } << QStringLiteral("not a number of passes");
        QTest::newRow("yes and no") << QStringList { "--scale-type", "5120", "--yes", "--no" } << QStringLiteral("not both");
        QTest::newRow("nothing to send") << QStringList { "--scale-type", "5120", "--yes" }
                                         << QStringLiteral("nothing to send: give --plu-file, a label file or an image option");
    }
    void wrongCommandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir home;
        const QString list = home.filePath(QStringLiteral("shop.L32"));
        QVERIFY(writeFile(list, listLine("Fruit", "11", "", 1)));
        const CliRun run = runCli(home.path(), QStringList { QStringLiteral("broadcast"), QStringLiteral("--list"), list } + arguments);
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestBroadcastEndToEnd)
#include "tst_broadcast.moc"
