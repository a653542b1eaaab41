#include "CliProcess.h"
#include "FiveTxpSlots.h"
#include "ScaleListLine.h"
#include "SimProcess.h"
#include "SimRecords.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include "status/DayLog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <memory>

#include <csignal>
#include <sys/stat.h>

// "Download data" through tessra-cli against tessra-scale-sim processes: what reaches the scale
// and in which order, what its memory holds afterwards, and how the run goes on past a scale
// that fails.
namespace {

constexpr int RecordSize = 261;

// A scale list line with the row's files, its label-scale name taken from the row number.
QByteArray listLine(const QByteArray& department, bool selected, const QByteArray& address, const QByteArray& pluFile, int row,
                    const QByteArray& labelD0 = {}, const QByteArray& labelD1 = {})
{
    return scaleListLine(row, { .department = department,
                                .selectionMark = selected ? "Y" : "",
                                .labelScale = "LS-" + QByteArray::number(row),
                                .address = address,
                                .labelD0 = labelD0,
                                .labelD1 = labelD1,
                                .pluFile = pluFile });
}

// A label file of the old form: a 296-byte header with the width and height, then the bitmap.
QByteArray labelFile(int width, int height)
{
    QByteArray bytes(296, '\0');
    bytes[2] = char(width);
    bytes[4] = char(height);
    return bytes + QByteArray(width / 8 * height, '\x55');
}

// A .TXP file of count PLUs.
QByteArray txpFile(int count)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += QByteArray::number(i) + "\tItem " + QByteArray::number(i) + "\t" + QByteArray::number(i) + "\t" + QByteArray::number(1000 + i)
            + "\t7\t" + QByteArray::number(100 + i) + "\t4\t21\t0\t0\t0\t0\t0\t0\t0\t0\t64\t0\t0\r\n";
    return text;
}

QStringList simArguments(const QString& address, const QString& pluClass, const QString& state)
{
    QStringList arguments { QStringLiteral("--udp"), address + QStringLiteral(":5001"), QStringLiteral("--serial-no"), QStringLiteral("7"),
                            QStringLiteral("--class"), pluClass, QStringLiteral("--kind"),
                            pluClass == QLatin1String("nolimit") ? QStringLiteral("LS") : QStringLiteral("LB") };
    if (!state.isEmpty())
        arguments << QStringLiteral("--state") << state;
    return arguments;
}

QByteArray clearLine(int start, int end)
{
    QByteArray data(256, '\0');
    data[0] = char(start & 0xFF);
    data[1] = char(start >> 8);
    data[2] = char(end & 0xFF);
    data[3] = char(end >> 8);
    return transcriptLine(0x0E, 4, data);
}

// The background of a label of the old form as the scale keeps it with 56-byte rows: each row
// of a bitmap of 0x55 bytes (width / 8 of them) filled up with zeros, in blocks of 256 bytes.
QList<QByteArray> backgroundBlocks(int width, int height)
{
    QByteArray rows;
    for (int row = 0; row < height; ++row)
        rows += QByteArray(width / 8, '\x55') + QByteArray(56 - width / 8, '\0');
    QList<QByteArray> blocks;
    for (qsizetype at = 0; at < rows.size(); at += 256)
        blocks.append(rows.mid(at, 256).leftJustified(256, '\0'));
    return blocks;
}

// The reply time-out is long enough that a busy machine never makes the program repeat a packet
// to a scale that answers: the transcripts are compared line by line.
const QByteArray EnglishSettings = "[Comm]\r\nRetry delay=1000\r\n[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\n";

} // namespace

class TestDownloadEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void pluDownloadSendsClearsThenRecords_data()
    {
        QTest::addColumn<QString>("pluClass");
        QTest::addColumn<QByteArrayList>("clears");
        QTest::addColumn<int>("pluBase");
        QTest::newRow("1024") << "1024" << QByteArrayList { clearLine(512, 767), clearLine(312, 508) } << 512;
        QTest::newRow("5120") << "5120" << QByteArrayList { clearLine(1024, 2047), clearLine(512, 767), clearLine(312, 508) } << 512;
        QTest::newRow("no limit") << "nolimit" << QByteArrayList { clearLine(1024, 2047), clearLine(512, 767), clearLine(816, 1012) } << 0;
    }
    void pluDownloadSendsClearsThenRecords()
    {
        QFETCH(QString, pluClass);
        QFETCH(QByteArrayList, clears);
        QFETCH(int, pluBase);
        QTemporaryDir home;
        QTemporaryDir state;
        QVERIFY(writeFile(home.filePath(QStringLiteral("SYSTEM.CFG")), EnglishSettings));
        QVERIFY(QFile::copy(QStringLiteral(TESSRA_TEST_DATA_DIR "/images/five.TXP"), home.filePath(QStringLiteral("five.TXP"))));
        QVERIFY(writeFile(home.filePath(QStringLiteral("five.MSG")), "Fresh\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"));
        const QString list = home.filePath(QStringLiteral("shop.L32"));
        QVERIFY(writeFile(list, listLine("Fruit", true, "127.0.91.2", "five.TXP", 1)));
        const QString transcript = home.filePath(QStringLiteral("sim.log"));
        SimProcess sim(simArguments(QStringLiteral("127.0.91.2"), pluClass, state.path()) << QStringLiteral("--transcript") << transcript);
        QVERIFY(sim.start());

        const CliRun run = runCli(home.path(), { QStringLiteral("download"), QStringLiteral("--list"), list, QStringLiteral("--plu") });
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
        QVERIFY2(run.err.contains(QStringLiteral("row 1 (127.0.91.2): O")), qPrintable(run.err));

        const QByteArray plu = readFile(home.filePath(QStringLiteral("PLU.USR")));
        const QByteArray messages = readFile(home.filePath(QStringLiteral("MES.USR")));
        QVERIFY(!plu.isEmpty() && plu.size() % RecordSize == 0);
        QVERIFY(!messages.isEmpty() && messages.size() % RecordSize == 0);
        QByteArrayList expected { "0e 00001", "0e 00003", "0e 00016" };
        expected += clears;
        for (qsizetype at = 0; at < plu.size(); at += RecordSize)
            expected.append(transcriptLineOfRecord(plu.mid(at, RecordSize)));
        for (qsizetype at = 0; at < messages.size(); at += RecordSize) {
            const QByteArray record = messages.mid(at, RecordSize);
            // Blank blocks past the 197 standard messages are not sent.
            if (at / RecordSize > 197 && record.mid(3, 256) == QByteArray(256, '\xFF'))
                continue;
            expected.append(transcriptLineOfRecord(record));
        }
        // The hotkeys of the key file made from the PLU text file, which no row names a hotkey file for.
        const QByteArray hotkeys = readFile(home.filePath(QStringLiteral("Hotkey.hex")));
        QVERIFY(!hotkeys.isEmpty() && hotkeys.size() % RecordSize == 0);
        for (qsizetype at = 0; at < hotkeys.size(); at += RecordSize)
            expected.append(transcriptLineOfRecord(hotkeys.mid(at, RecordSize)));
        expected.append("0e 00002");

        QByteArrayList actual;
        for (const QByteArray& line : transcriptLines(transcript)) {
            // Connect, capability and firmware reads and the disconnect by command and address.
            const bool session = line.startsWith("0e ") && !line.startsWith("0e 00004");
            actual.append(session ? line.left(8) : line);
        }
        QCOMPARE(actual.size(), expected.size());
        QCOMPARE(actual, expected);

        const QMap<int, QByteArray> memory = savedMemory(state.path());
        for (qsizetype at = 0; at < plu.size(); at += RecordSize) {
            const QByteArray record = plu.mid(at, RecordSize);
            QCOMPARE(memory.value(quint8(record[1]) | (quint8(record[2]) << 8)), record.mid(3, 256));
        }
        // What the scale holds, worked out by hand from five.TXP: Apple opens the first block,
        // Lime alone fills the second.
        QCOMPARE(memory.value(pluBase).left(64), FiveTxpSlots::apple());
        QCOMPARE(memory.value(pluBase + 1), FiveTxpSlots::lime() + QByteArray(192, '\0'));
        QVERIFY(run.out.contains(QStringLiteral(">>>>>>>>Last download data time:")));
        QVERIFY(run.out.endsWith(QString(54, QLatin1Char('*')) + QLatin1Char('\n') + QString(54, QLatin1Char('*')) + QLatin1Char('\n')));
    }

    void missingFileSilentScaleAndGarbageGoOn()
    {
        QTemporaryDir home;
        QVERIFY(writeFile(home.filePath(QStringLiteral("SYSTEM.CFG")), EnglishSettings));
        QVERIFY(writeFile(home.filePath(QStringLiteral("junk.PLU")), QByteArray(777, '\x5A')));
        const QString list = home.filePath(QStringLiteral("shop.L32"));
        QVERIFY(writeFile(list, listLine("Nofile", true, "127.0.91.2", "nowhere.TXP", 1) + listLine("Silent", true, "127.0.91.5", "", 2)
                                    + listLine("Junk", true, "127.0.91.3", "junk.PLU", 3)
                                    + listLine("Resting", false, "127.0.91.4", "", 4)));
        const QString transcript = home.filePath(QStringLiteral("sim3.log"));
        SimProcess first(simArguments(QStringLiteral("127.0.91.2"), QStringLiteral("1024"), {}));
        SimProcess third(simArguments(QStringLiteral("127.0.91.3"), QStringLiteral("1024"), {}) << QStringLiteral("--transcript") << transcript);
        QVERIFY(first.start());
        QVERIFY(third.start());
        QUdpSocket silent;
        QVERIFY(silent.bind(QHostAddress(QStringLiteral("127.0.91.5")), 5001));

        const CliRun run = runCli(home.path(), { QStringLiteral("download"), QStringLiteral("--list"), list, QStringLiteral("--plu") });
        QCOMPARE(first.stop(), 0);
        QCOMPARE(third.stop(), 0);
        QCOMPARE(run.code, 1);
        // A PLU file that is not there fails the scale: it would keep its old PLUs while the run said "OK!".
        QVERIFY2(run.err.contains(QStringLiteral("row 1 (127.0.91.2): E\nrow 2 (127.0.91.5): E\nrow 3 (127.0.91.3): E\n")), qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("No PLU file assigned, or the file does not exist! ") + home.filePath(QStringLiteral("nowhere.TXP"))),
                 qPrintable(run.out));
        QVERIFY(!run.err.contains(QStringLiteral("row 4")));
        // The garbage file is named in the status text, and the scale's memory is not cleared for it.
        QVERIFY2(run.out.contains(QStringLiteral("junk.PLU")), qPrintable(run.out));
        // The scale is let go: connect, capability and firmware reads, disconnect.
        const QStringList junkScale = transcriptHeads(transcript);
        QCOMPARE(junkScale, (QStringList { QStringLiteral("0e 00001"), QStringLiteral("0e 00003"), QStringLiteral("0e 00016"),
                                           QStringLiteral("0e 00002") }));
    }

    void labelFlagsSendTheLabelsAloneInTheFirmwaresCommands()
    {
        QTemporaryDir home;
        QVERIFY(writeFile(home.filePath(QStringLiteral("SYSTEM.CFG")), EnglishSettings));
        QVERIFY(QFile::copy(QStringLiteral(TESSRA_TEST_DATA_DIR "/images/five.TXP"), home.filePath(QStringLiteral("five.TXP"))));
        QVERIFY(writeFile(home.filePath(QStringLiteral("d0.SCR")), labelFile(16, 8)));
        QVERIFY(writeFile(home.filePath(QStringLiteral("d1.SCR")), labelFile(32, 8)));
        const QString list = home.filePath(QStringLiteral("shop.L32"));
        QVERIFY(writeFile(list, listLine("Labels", true, "127.0.91.6", "five.TXP", 1, "d0.SCR", "d1.SCR")));
        const QString transcript = home.filePath(QStringLiteral("sim.log"));
        SimProcess sim(simArguments(QStringLiteral("127.0.91.6"), QStringLiteral("nolimit"), {})
                       << QStringLiteral("--firmware") << QStringLiteral("5472") << QStringLiteral("--transcript") << transcript);
        QVERIFY(sim.start());

        const CliRun run = runCli(home.path(), { QStringLiteral("download"), QStringLiteral("--list"), list, QStringLiteral("--label-d0"),
                                                 QStringLiteral("--label-d1") });
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
        // Scales of kind "LS" from firmware 5472 on: the format under 144 with the slot in the
        // address, the background under 145 at (slot - 6) + 256 * block. The format block holds
        // the slot, the width and the height; the old header has no field in use. The scale
        // reported 56-byte rows. Only the flagged images are sent: no clear, no PLU record.
        const QList<QByteArray> d0 = backgroundBlocks(16, 8);
        const QList<QByteArray> d1 = backgroundBlocks(32, 8);
        QCOMPARE(d0.size(), 2);
        const QByteArrayList expected { transcriptLine(144, 0, QByteArray("\x06\x10\x00\x08\x00", 5) + QByteArray(251, '\0')),
                                        transcriptLine(145, 0, d0[0]),
                                        transcriptLine(145, 256, d0[1]),
                                        transcriptLine(144, 1, QByteArray("\x07\x20\x00\x08\x00", 5) + QByteArray(251, '\0')),
                                        transcriptLine(145, 1, d1[0]),
                                        transcriptLine(145, 257, d1[1]) };
        QByteArrayList sent;
        for (const QByteArray& line : transcriptLines(transcript)) {
            if (!line.startsWith("0e "))
                sent.append(line);
        }
        QCOMPARE(sent, expected);
    }

    void noSelectedRowIsSaidOnce()
    {
        QTemporaryDir home;
        QVERIFY(writeFile(home.filePath(QStringLiteral("SYSTEM.CFG")), EnglishSettings));
        const QString list = home.filePath(QStringLiteral("shop.L32"));
        QVERIFY(writeFile(list, listLine("Fruit", false, "127.0.91.2", "five.TXP", 1)));
        const CliRun run = runCli(home.path(), { QStringLiteral("download"), QStringLiteral("--list"), list, QStringLiteral("--plu") });
        QCOMPARE(run.code, 2);
        QCOMPARE(run.out.count(QStringLiteral("No scale selected")), 1);
        QCOMPARE(run.err.count(QStringLiteral("No scale selected")), 1);
    }

    void lossyLinksStillFillEveryScale()
    {
        QTemporaryDir home;
        // A lost packet costs one reply time-out; eleven sends of a packet span more than a
        // second, longer than a busy machine keeps a simulated scale from answering.
        QVERIFY(writeFile(home.filePath(QStringLiteral("SYSTEM.CFG")), "[Comm]\r\nRetry delay=100\r\n[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\n"));
        QVERIFY(writeFile(home.filePath(QStringLiteral("many.TXP")), txpFile(1024)));
        const QString list = home.filePath(QStringLiteral("shop.L32"));
        QByteArray lines;
        QList<std::shared_ptr<QTemporaryDir>> states;
        QList<std::shared_ptr<SimProcess>> sims;
        for (int i = 0; i < 3; ++i) {
            const QString address = QStringLiteral("127.0.91.%1").arg(2 + i);
            lines += listLine("Lossy", true, address.toLatin1(), i == 0 ? "many.TXP" : "", i + 1);
            states.append(std::make_shared<QTemporaryDir>());
            sims.append(std::make_shared<SimProcess>(simArguments(address, QStringLiteral("1024"), states.last()->path())
                                                     << QStringLiteral("--drop") << QStringLiteral("0.2") << QStringLiteral("--seed")
                                                     << QString::number(11 + i)));
            QVERIFY(sims.last()->start());
        }
        QVERIFY(writeFile(list, lines));

        const CliRun run = runCli(home.path(), { QStringLiteral("download"), QStringLiteral("--list"), list, QStringLiteral("--plu") }, 240000);
        for (const auto& sim : sims)
            QCOMPARE(sim->stop(), 0);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        const QByteArray plu = readFile(home.filePath(QStringLiteral("PLU.USR")));
        // Four PLUs a record.
        QCOMPARE(plu.size(), 256 * RecordSize);
        for (const auto& state : states) {
            const QMap<int, QByteArray> memory = savedMemory(state->path());
            for (qsizetype at = 0; at < plu.size(); at += RecordSize) {
                const QByteArray record = plu.mid(at, RecordSize);
                QCOMPARE(memory.value(quint8(record[1]) | (quint8(record[2]) << 8)), record.mid(3, 256));
            }
        }
    }

    // With PLU data chosen, a scale whose PLU file cannot be had ends "E" with the reason before
    // anything is cleared: the scale sees its connect, the two reads and the disconnect only.
    void aScaleWithoutItsPluFileIsNotCleared_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("kind"); // of the row's PLU file "shop.TXP": "none" or "fifo"
        QTest::addColumn<QString>("line"); // @ stands for the home folder
        QTest::newRow("file not there") << EnglishSettings << "none"
                                        << "No PLU file assigned, or the file does not exist! @shop.TXP";
        // A work folder that does not exist leaves the program folder as the work folder.
        QTest::newRow("work folder not there") << EnglishSettings + "[TESSRA]\r\nWorkDir=shop data\r\n" << "none"
                                               << "No PLU file assigned, or the file does not exist! @shop.TXP";
        QTest::newRow("PLU file a pipe") << EnglishSettings << "fifo" << "@shop.TXP: Not a regular file: a pipe";
    }
    void aScaleWithoutItsPluFileIsNotCleared()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, kind);
        QFETCH(QString, line);
        QTemporaryDir home;
        QVERIFY(writeFile(home.filePath(QStringLiteral("SYSTEM.CFG")), settings));
        if (kind == QLatin1String("fifo"))
            QCOMPARE(mkfifo(QFile::encodeName(home.filePath(QStringLiteral("shop.TXP"))).constData(), 0600), 0);
        const QString list = home.filePath(QStringLiteral("shop.L32"));
        QVERIFY(writeFile(list, listLine("Fruit", true, "127.0.91.2", "shop.TXP", 1)));
        const QString transcript = home.filePath(QStringLiteral("sim.log"));
        SimProcess sim(simArguments(QStringLiteral("127.0.91.2"), QStringLiteral("5120"), {}) << QStringLiteral("--transcript") << transcript);
        QVERIFY(sim.start());

        const CliRun run = runCli(home.path(), { QStringLiteral("download"), QStringLiteral("--list"), list, QStringLiteral("--plu") }, 30000);
        QCOMPARE(sim.stop(), 0);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("row 1 (127.0.91.2): E\n")), qPrintable(run.err));
        QVERIFY2(run.out.contains(line.replace(QLatin1Char('@'), home.path() + QLatin1Char('/')) + QLatin1Char('\n')), qPrintable(run.out));
        QCOMPARE(transcriptHeads(transcript), (QStringList { QStringLiteral("0e 00001"), QStringLiteral("0e 00003"),
                                                                   QStringLiteral("0e 00016"), QStringLiteral("0e 00002") }));
    }

    // --quiet prints the lines of the scales that did not end "O" (and the run's closing lines
    // when it failed) and one summary line; the marks of the failed rows go to the error stream.
    void quietPrintsTheFailedScalesAndASummary_data()
    {
        QTest::addColumn<bool>("secondAnswers");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("summary");
        QTest::newRow("every scale done") << true << 0 << "download: 2 of 2 scales done (O 2, E 0, S 0)\n";
        QTest::newRow("one scale silent") << false << 1 << "download: 1 of 2 scales done (O 1, E 1, S 0)\n";
    }
    void quietPrintsTheFailedScalesAndASummary()
    {
        QFETCH(bool, secondAnswers);
        QFETCH(int, code);
        QFETCH(QString, summary);
        QTemporaryDir home;
        QVERIFY(writeFile(home.filePath(QStringLiteral("SYSTEM.CFG")), EnglishSettings));
        QVERIFY(QFile::copy(QStringLiteral(TESSRA_TEST_DATA_DIR "/images/five.TXP"), home.filePath(QStringLiteral("five.TXP"))));
        const QString list = home.filePath(QStringLiteral("shop.L32"));
        QVERIFY(writeFile(list, listLine("Fruit", true, "127.0.91.2", "five.TXP", 1) + listLine("Meat", true, "127.0.91.5", "five.TXP", 2)));
        SimProcess first(simArguments(QStringLiteral("127.0.91.2"), QStringLiteral("1024"), {}));
        QVERIFY(first.start());
        std::unique_ptr<SimProcess> second;
        QUdpSocket silent;
        if (secondAnswers) {
            second = std::make_unique<SimProcess>(simArguments(QStringLiteral("127.0.91.5"), QStringLiteral("1024"), {}));
            QVERIFY(second->start());
        } else {
            QVERIFY(silent.bind(QHostAddress(QStringLiteral("127.0.91.5")), 5001));
        }

        const CliRun run = runCli(home.path(), { QStringLiteral("--quiet"), QStringLiteral("download"), QStringLiteral("--list"), list,
                                                 QStringLiteral("--plu") });
        QCOMPARE(first.stop(), 0);
        if (second)
            QCOMPARE(second->stop(), 0);
        QCOMPARE(run.code, code);
        QVERIFY2(run.out.endsWith(summary), qPrintable(run.out));
        QVERIFY2(!run.out.contains(QStringLiteral("127.0.91.2")), qPrintable(run.out));
        if (secondAnswers) {
            QCOMPARE(run.out, summary);
            QCOMPARE(run.err, QString());
            return;
        }
        QVERIFY2(run.out.startsWith(QString(48, QLatin1Char('-')) + QStringLiteral("\nDepartment")), qPrintable(run.out));
        QVERIFY(run.out.contains(QStringLiteral("IP/SN: 127.0.91.5\n")));
        QVERIFY(run.out.contains(QStringLiteral("Connect...failed!\n")));
        QVERIFY(run.out.contains(QStringLiteral(">>>>>>>>Last download data time:")));
        QCOMPARE(run.err, QStringLiteral("row 2 (127.0.91.5): E\n"));
    }

    // Ctrl+C stops the run as Cancel does: the scale in hand ends "E", the next is not
    // contacted, one line says the user stopped the run (also in the day's log), exit status 130.
    // One scale after another (--sessions 1).
    void ctrlCStopsTheRunAndSaysSo()
    {
        QTemporaryDir home;
        QVERIFY(writeFile(home.filePath(QStringLiteral("SYSTEM.CFG")), "[Comm]\r\nRetry delay=2000\r\n[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\n"));
        QVERIFY(QFile::copy(QStringLiteral(TESSRA_TEST_DATA_DIR "/images/five.TXP"), home.filePath(QStringLiteral("five.TXP"))));
        const QString list = home.filePath(QStringLiteral("shop.L32"));
        QVERIFY(writeFile(list, listLine("Meat", true, "127.0.91.5", "five.TXP", 1) + listLine("Fruit", true, "127.0.91.2", "five.TXP", 2)));
        QUdpSocket silent;
        QVERIFY(silent.bind(QHostAddress(QStringLiteral("127.0.91.5")), 5001));
        const QString transcript = home.filePath(QStringLiteral("sim.log"));
        SimProcess sim(simArguments(QStringLiteral("127.0.91.2"), QStringLiteral("1024"), {}) << QStringLiteral("--transcript") << transcript);
        QVERIFY(sim.start());

        QProcess cli;
        cli.start(QStringLiteral(TESSRA_CLI_PATH), { QStringLiteral("--home"), home.path(), QStringLiteral("download"), QStringLiteral("--list"),
                                                     list, QStringLiteral("--plu"), QStringLiteral("--sessions"), QStringLiteral("1") });
        // The silent scale is being connected.
        QVERIFY(cli.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingDatagrams(), 30000);
        QByteArray out;
        ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), 130);
        out += cli.readAllStandardOutput();
        const QByteArray err = cli.readAllStandardError();
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(out.contains("Connect...failed!\nThe run was stopped by the user.\n"), out.constData());
        QVERIFY2(err.contains("row 1 (127.0.91.5): E\nrow 2 (127.0.91.2): -\n"), err.constData());
        QVERIFY(readFile(transcript).isEmpty());
        const QByteArray log = readFile(DayLog::fileName(home.path(), QDate::currentDate()));
        QVERIFY2(log.contains("The run was stopped by the user.\r\n"), log.constData());
    }

    // Each scale's block reaches the day's log as soon as the scale is done: a run that is killed
    // (a power cut, kill -9) leaves the scales it finished there. One scale after another.
    void aKilledRunKeepsTheFinishedScalesInTheLog()
    {
        QTemporaryDir home;
        QVERIFY(writeFile(home.filePath(QStringLiteral("SYSTEM.CFG")), "[Comm]\r\nRetry delay=2000\r\n[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\n"));
        QVERIFY(QFile::copy(QStringLiteral(TESSRA_TEST_DATA_DIR "/images/five.TXP"), home.filePath(QStringLiteral("five.TXP"))));
        const QString list = home.filePath(QStringLiteral("shop.L32"));
        QVERIFY(writeFile(list, listLine("Fruit", true, "127.0.91.2", "five.TXP", 1) + listLine("Meat", true, "127.0.91.5", "five.TXP", 2)));
        SimProcess sim(simArguments(QStringLiteral("127.0.91.2"), QStringLiteral("1024"), {}));
        QVERIFY(sim.start());
        QUdpSocket silent;
        QVERIFY(silent.bind(QHostAddress(QStringLiteral("127.0.91.5")), 5001));

        QProcess cli;
        cli.start(QStringLiteral(TESSRA_CLI_PATH), { QStringLiteral("--home"), home.path(), QStringLiteral("download"), QStringLiteral("--list"),
                                                     list, QStringLiteral("--plu"), QStringLiteral("--sessions"), QStringLiteral("1") });
        QVERIFY(cli.waitForStarted(10000));
        // The second scale is being connected: the first one is done.
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingDatagrams(), 30000);
        const QString logPath = DayLog::fileName(home.path(), QDate::currentDate());
        const QByteArray finished = readFile(logPath);
        ::kill(static_cast<pid_t>(cli.processId()), SIGKILL);
        QVERIFY(cli.waitForFinished(10000));
        QCOMPARE(cli.exitStatus(), QProcess::CrashExit);
        QCOMPARE(sim.stop(), 0);

        const QByteArray log = readFile(logPath);
        QCOMPARE(log, finished);
        QVERIFY2(log.startsWith("\xEF\xBB\xBF" + QByteArray(48, '-') + "\r\nDepartment"), log.constData());
        QVERIFY(log.contains("IP/SN: 127.0.91.2\r\n"));
        QVERIFY2(log.endsWith("Disconnect...\r\nOK!\r\n"), log.constData());
        QVERIFY(!log.contains("127.0.91.5"));
    }

    // A scale whose link loses packets, damages replies or gets datagrams from strangers ends
    // with exactly the memory of a sound scale of the same class given the same download in
    // the same run.
    void faultyScaleEndsWithTheSoundScalesMemory_data()
    {
        QTest::addColumn<QString>("pluClass");
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<QString>("struck");
        QTest::addColumn<int>("retryDelay");
        const QStringList lossy { "--drop", "0.3", "--corrupt", "0.01", "--corrupt-ack", "0.01" };
        // Without loss nothing waits out a retry interval: a long one keeps a busy machine from
        // repeating packets, so the damaged replies fall where the seed puts them (the first
        // capability reply among them).
        QTest::newRow("5120, corrupted replies") << "5120" << QStringList { "--corrupt", "0.5", "--corrupt-ack", "0.05" } << "corrupted" << 2000;
        QTest::newRow("1024, 30 % loss, 1 % corrupted") << "1024" << lossy << "dropped" << 20;
        QTest::newRow("5120, 30 % loss, 1 % corrupted") << "5120" << lossy << "dropped" << 20;
        QTest::newRow("no limit, 30 % loss, 1 % corrupted") << "nolimit" << lossy << "dropped" << 20;
        QTest::newRow("1024, loss and fake acknowledgements from another port")
            << "1024" << QStringList { "--drop", "0.3", "--fake-ack", "0.5" } << "fake-acks" << 20;
        QTest::newRow("no limit, loss and strays from another address")
            << "nolimit" << QStringList { "--drop", "0.3", "--stray", "0.5", "--stray-from", "127.0.91.99" } << "strays" << 20;
    }
    void faultyScaleEndsWithTheSoundScalesMemory()
    {
        QFETCH(QString, pluClass);
        QFETCH(QStringList, faults);
        QFETCH(QString, struck);
        QFETCH(int, retryDelay);
        QTemporaryDir home;
        QTemporaryDir faultyState;
        QTemporaryDir soundState;
        QVERIFY(writeFile(home.filePath(QStringLiteral("SYSTEM.CFG")),
                          "[Comm]\r\nRetry delay=" + QByteArray::number(retryDelay) + "\r\n[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\n"));
        QVERIFY(writeFile(home.filePath(QStringLiteral("some.TXP")), txpFile(40)));
        const QString list = home.filePath(QStringLiteral("shop.L32"));
        QVERIFY(writeFile(list, listLine("Faulty", true, "127.0.91.7", "some.TXP", 1) + listLine("Sound", true, "127.0.91.8", "some.TXP", 2)));
        const QString transcript = home.filePath(QStringLiteral("faulty.log"));
        SimProcess faulty(simArguments(QStringLiteral("127.0.91.7"), pluClass, faultyState.path())
                          << faults << QStringLiteral("--seed") << QStringLiteral("4") << QStringLiteral("--transcript") << transcript);
        SimProcess sound(simArguments(QStringLiteral("127.0.91.8"), pluClass, soundState.path()));
        QVERIFY(faulty.start());
        QVERIFY(sound.start());

        const CliRun run = runCli(home.path(), { QStringLiteral("download"), QStringLiteral("--list"), list, QStringLiteral("--plu") }, 120000);
        QCOMPARE(faulty.stop(), 0);
        QCOMPARE(sound.stop(), 0);
        QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
        QVERIFY2(faulty.statistic(struck) > 0, faulty.errors().constData());
        // Both scales were read as what they are.
        const QString pluType = pluClass == QLatin1String("nolimit") ? QStringLiteral("Scale PLU Type: No Limit")
                                                                     : QStringLiteral("Scale PLU Type: %1 PLU").arg(pluClass);
        QCOMPARE(run.out.count(pluType), 2);

        const QMap<int, QByteArray> memory = savedMemory(faultyState.path());
        const QMap<int, QByteArray> reference = savedMemory(soundState.path());
        const QByteArray plu = readFile(home.filePath(QStringLiteral("PLU.USR")));
        QVERIFY(!plu.isEmpty() && plu.size() % RecordSize == 0);
        for (qsizetype at = 0; at < plu.size(); at += RecordSize) {
            const QByteArray record = plu.mid(at, RecordSize);
            QCOMPARE(reference.value(quint8(record[1]) | (quint8(record[2]) << 8)), record.mid(3, 256));
        }
        QCOMPARE(memory.keys(), reference.keys());
        QVERIFY(memory == reference);
        if (struck == QLatin1String("corrupted")) {
            // The damaged capability reply was asked for again, not taken.
            QVERIFY(transcriptHeads(transcript).count(QStringLiteral("0e 00003")) > 1);
        }
    }
};

QTEST_MAIN(TestDownloadEndToEnd)
#include "tst_download.moc"
