#include "CliProcess.h"
#include "FiveTxpSlots.h"
#include "ScaleListLine.h"
#include "SimProcess.h"
#include "SimRecords.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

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
        QVERIFY2(run.err.contains(QStringLiteral("row 1 (127.0.91.2): O\nrow 2 (127.0.91.5): E\nrow 3 (127.0.91.3): E\n")), qPrintable(run.err));
        QVERIFY(!run.err.contains(QStringLiteral("row 4")));
        // The garbage file is named in the status text, and the scale's memory is not cleared for it.
        QVERIFY2(run.out.contains(QStringLiteral("junk.PLU")), qPrintable(run.out));
        const QStringList junkScale = transcriptHeads(transcript);
        QCOMPARE(junkScale.mid(0, 3), (QStringList { QStringLiteral("0e 00001"), QStringLiteral("0e 00003"), QStringLiteral("0e 00016") }));
        QVERIFY(!junkScale.contains(QStringLiteral("0e 00004")));
        QCOMPARE(junkScale.size(), 3);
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
        QCOMPARE(run.code, 1);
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
};

QTEST_MAIN(TestDownloadEndToEnd)
#include "tst_download.moc"
