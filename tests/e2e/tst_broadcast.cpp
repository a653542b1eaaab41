#include "CliProcess.h"
#include "FiveTxpSlots.h"
#include "PtyPair.h"
#include "ScaleListLine.h"
#include "SimProcess.h"
#include "SimRecords.h"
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
    return scaleListLine(row, { .department = department,
                                .selectionMark = "Y",
                                .labelScale = "LS-" + QByteArray::number(row),
                                .address = address,
                                .pluFile = pluFile });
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

// A home whose COM1 is the pc side of line, with five PLUs and their messages, four user weight
// unit texts, and a list of scales 11, 12 and 13 in shop.L32. The reply time-out of the checks is
// long enough that a busy machine never makes a check fail.
bool prepareHome(const QTemporaryDir& home, const PtyPair& line)
{
    return writeFile(home.filePath(QStringLiteral("SYSTEM.CFG")),
                     "[Comm]\r\nPort=1\r\nCOM1 Device=" + line.pcSide().toUtf8()
                         + "\r\nRetry delay=1000\r\nBroadcast delay=5\r\nClear 64K delay=20\r\nFlash data delay=20\r\n"
                           "[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\n"
                           "[User Weight Unit]\r\n1=g\r\n4=kg\r\n10=PCS\r\n24=$\r\n")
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
            const QList<QByteArray> lines = transcriptLines(home.filePath(QStringLiteral("bus-%1.log").arg(number)));
            QCOMPARE(countStarting(lines, "0e 00001"), 3);
            QCOMPARE(countStarting(lines, "0e 00034"), 1);
        }
        const QList<QByteArray> third = transcriptLines(home.filePath(QStringLiteral("bus-13.log")));
        QVERIFY(countStarting(third, "0e 00001") >= 4 && countStarting(third, "0e 00001") <= 6);
        QVERIFY(countStarting(third, "0e 00034") >= 1);

        // Every scale ends with the PLU records in its memory and got the small images. Worked out
        // by hand: Apple opens the first PLU block at "PLU Base" 512, Lime alone fills the second;
        // the units block holds texts 0 to 8 in 14 bytes each, the length of the currency sign,
        // a zero, then texts 9 to 24 in 8 bytes each; the clear-account block is all zeros.
        QByteArray units(256, '\0');
        units.replace(1 * 14, 1, "g");
        units.replace(4 * 14, 2, "kg");
        units[126] = 1;
        units.replace(128 + (10 - 9) * 8, 3, "PCS");
        units.replace(128 + (24 - 9) * 8, 1, "$");
        for (int number = 11; number <= 13; ++number) {
            const QMap<int, QByteArray> memory = savedMemory(QDir(state.path()).filePath(QString::number(number)));
            for (qsizetype at = 0; at < plu.size(); at += RecordSize) {
                const QByteArray record = plu.mid(at, RecordSize);
                QCOMPARE(memory.value(quint8(record[1]) | (quint8(record[2]) << 8)), record.mid(3, 256));
            }
            QCOMPARE(memory.value(512).left(64), FiveTxpSlots::apple());
            QCOMPARE(memory.value(513), FiveTxpSlots::lime() + QByteArray(192, '\0'));
            const QList<QByteArray> lines = transcriptLines(home.filePath(QStringLiteral("bus-%1.log").arg(number)));
            QVERIFY(lines.contains(transcriptLine(14, 7, QByteArray(256, '\0'))));
            QVERIFY(lines.contains(transcriptLine(10, 248, units)));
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
            const QList<QByteArray> lines = transcriptLines(home.filePath(QStringLiteral("bus-%1.log").arg(number)));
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
