/*
 * One test follows three trace-code ticks across three simulated scales that share serial number 7
 * but each have their own address, transcript and state folder. A second, data-driven test checks
 * that command lines that cannot run end with code 2 and a message naming why. Helpers build the
 * scale-list rows, the simulator options, the expected clear packet and a transcript filtered down
 * to writes. With those, the first writes of each scale can be compared line by line and their
 * memory checked through savedMemory.
 */
#include "CliProcess.h"
#include "ScaleListLine.h"
#include "SimProcess.h"
#include "SimRecords.h"
#include "TestFiles.h"

#include "tracecode/TraceCodeTable.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// One trace-code tick through tessra-cli against tessra-scale-sim processes: today's file goes
// into the shop's messages, the scales with new messages receive MES.USR after a clear of their
// message area, the table records who got them, and a scale that refuses keeps its new messages
// for the next tick.
namespace {

const QByteArray EnglishSettings = "[Comm]\r\nRetry delay=1000\r\n[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\n";
// The page savedMemory is looked up at for message 1, and the lower bound of the cleared range.
constexpr int MessageBase = 312;

QByteArray listLine(int row, const QByteArray& address)
{
    // A selected row whose PLU file is shop.TXP.
    return scaleListLine(row, { .selectionMark = "Y", .address = address, .pluFile = "shop.TXP" });
}

QStringList simArguments(const QString& address, const QString& transcript, const QString& state)
{
    // Every simulator listens on port 5001 of its own loopback address.
    return { QStringLiteral("--udp"), address + QStringLiteral(":5001"), QStringLiteral("--serial-no"), QStringLiteral("7"), QStringLiteral("--class"),
             QStringLiteral("1024"), QStringLiteral("--kind"), QStringLiteral("LB"), QStringLiteral("--transcript"), transcript, QStringLiteral("--state"),
             state };
}

QByteArray clearOfMessages()
{
    // Data holds two little-endian bounds, MessageBase and MessageBase + 196, zero elsewhere; 312
    // and 508 give 38 01 FC 01.
    QByteArray data(256, '\0');
    data[0] = char(MessageBase & 0xFF);
    data[1] = char(MessageBase >> 8);
    data[2] = char((MessageBase + 196) & 0xFF);
    data[3] = char((MessageBase + 196) >> 8);
    return transcriptLine(0x0E, 4, data);
}

// The transcript without the session's own packets (connect, capability read, disconnect).
QList<QByteArray> writes(const QString& transcript)
{
    QList<QByteArray> lines;
    for (const QByteArray& line : transcriptLines(transcript)) {
        // A line stays when it is not a 0x0E packet, or when it is one on page 4 (the clear), so
        // clearOfMessages is the first line of a good scale.
        if (!line.startsWith("0e ") || line.startsWith("0e 00004"))
            lines.append(line);
    }
    return lines;
}

} // namespace

class TestTraceCodesEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void newMessagesReachTheScalesAndARefusingScaleTriesAgain()
    {
        QTemporaryDir home;
        QTemporaryDir codes;
        // One state folder per scale keeps each scale's saved memory apart.
        QTemporaryDir state[3];
        QVERIFY(writeFile(home.filePath(QStringLiteral("SYSTEM.CFG")), EnglishSettings));
        // TraceCodeDir points at the codes folder, where today's pack file is placed.
        QVERIFY(writeFile(home.filePath(QStringLiteral("ParamCfg.dat")), "[set]\r\nTraceCodeDir=" + QDir::toNativeSeparators(codes.path()).toUtf8() + "\r\n"));
        QVERIFY(writeFile(home.filePath(QStringLiteral("shop.TXP")), "1\tApples\t100\t\t7\t250\t4\t21\t0\t0\t0\t0\t0\t1\t0\t0\t64\t0\t0\r\n"));
        QVERIFY(writeFile(home.filePath(QStringLiteral("shop.MSG")), "Apples\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"));
        // The file of the day is named pack-yyyyMMdd.txt; the tick deletes it once it is read.
        const QString day = codes.filePath(QStringLiteral("pack-%1.txt").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
        // The lot code in the third field is what later shows up in message 1 of the scales.
        QVERIFY(writeFile(day, "1,2,LOT-4711,4,5,6,7,8,9,100\r\n"));
        const QString list = home.filePath(QStringLiteral("shop.L32"));
        const QByteArray addresses[3] = { "127.0.97.2", "127.0.97.3", "127.0.97.4" };
        QVERIFY(writeFile(list, listLine(1, addresses[0]) + listLine(2, addresses[1]) + listLine(3, addresses[2])));
        QString transcripts[3];
        for (int i = 0; i < 3; ++i)
            transcripts[i] = home.filePath(QStringLiteral("sim%1.log").arg(i + 1));

        {
            SimProcess first(simArguments(QString::fromLatin1(addresses[0]), transcripts[0], state[0].path()));
            SimProcess second(simArguments(QString::fromLatin1(addresses[1]), transcripts[1], state[1].path()));
            SimProcess refusing(simArguments(QString::fromLatin1(addresses[2]), transcripts[2], state[2].path())
                                << QStringLiteral("--refuse") << QStringLiteral("1"));
            QVERIFY(first.start() && second.start() && refusing.start());
            const CliRun run = runCli(home.path(), { QStringLiteral("trace-codes"), QStringLiteral("--list"), list });
            // Stopping each simulator before the checks has it write out its transcript and state
            // folder.
            QCOMPARE(first.stop(), 0);
            QCOMPARE(second.stop(), 0);
            QCOMPARE(refusing.stop(), 0);
            // One scale refusing makes the whole run end with code 1, while the other two still
            // report O.
            QVERIFY2(run.code == 1, qPrintable(run.out + run.err));
            QVERIFY2(run.err.contains(QStringLiteral("row 1 (127.0.97.2): O\nrow 2 (127.0.97.3): O\nrow 3 (127.0.97.4): E\n")), qPrintable(run.err));
            QVERIFY2(run.out.contains(QStringLiteral("(deleted)")), qPrintable(run.out));
        }
        QVERIFY(!QFile::exists(day));

        // Each good scale had its message area cleared and then took MES.USR as the file holds it;
        // its memory holds the code in message 1.
        const QByteArray messages = readFile(home.filePath(QStringLiteral("MES.USR")));
        // MES.USR is made of 261-byte records; its first record is the second write each good
        // scale took.
        QVERIFY(!messages.isEmpty() && messages.size() % 261 == 0);
        for (int i = 0; i < 2; ++i) {
            const QList<QByteArray> written = writes(transcripts[i]);
            QVERIFY(written.size() > 1);
            QCOMPARE(written.first(), clearOfMessages());
            QCOMPARE(written.at(1), transcriptLineOfRecord(messages.left(261)));
            // Message 1 holds the item name, two 0xFF bytes and then the lot code.
            QVERIFY(savedMemory(state[i].path()).value(MessageBase).contains("Apples\xFF\xFF<@LOT-4711"));
        }
        // The refusing scale took no writes at all, not even the clear.
        QVERIFY(writes(transcripts[2]).isEmpty());

        const TraceCodeTable table = TraceCodeTable::load(home.filePath(QLatin1String(TraceCodeTable::FileName)));
        for (int i = 0; i < 2; ++i) {
            const TraceCodeRecord* record = table.find(addresses[i]);
            QVERIFY(record);
            QVERIFY(!record->IsNewMsg && record->IsDownloadSucc);
            QVERIFY(record->RefreshDate.isValid() && record->DownloadDate.isValid());
        }
        const TraceCodeRecord* refused = table.find(addresses[2]);
        // The refused scale keeps IsNewMsg set and has no download date, which is what makes the
        // next tick retry it.
        QVERIFY(refused && refused->IsNewMsg && !refused->IsDownloadSucc && !refused->DownloadDate.isValid());

        // The next tick, with the third scale answering again: only it is sent to.
        for (const QString& transcript : transcripts)
            QFile::remove(transcript);
        // The second scale is not started: having no new messages, it must not be contacted.
        SimProcess first(simArguments(QString::fromLatin1(addresses[0]), transcripts[0], state[0].path()));
        SimProcess third(simArguments(QString::fromLatin1(addresses[2]), transcripts[2], state[2].path()));
        QVERIFY(first.start() && third.start());
        const CliRun again = runCli(home.path(), { QStringLiteral("trace-codes"), QStringLiteral("--list"), list });
        QCOMPARE(first.stop(), 0);
        QCOMPARE(third.stop(), 0);
        QVERIFY2(again.code == 0, qPrintable(again.out + again.err));
        QVERIFY2(again.err == QStringLiteral("row 3 (127.0.97.4): O\n"), qPrintable(again.err));
        // The first scale is running but its transcript stays empty, so it was not visited.
        QVERIFY(transcriptLines(transcripts[0]).isEmpty());
        QCOMPARE(writes(transcripts[2]).first(), clearOfMessages());
        QVERIFY(TraceCodeTable::load(home.filePath(QLatin1String(TraceCodeTable::FileName))).find(addresses[2])->IsDownloadSucc);

        // A third tick has nothing to send: it ends well without touching a scale.
        const CliRun idle = runCli(home.path(), { QStringLiteral("trace-codes"), QStringLiteral("--list"), list, QStringLiteral("--quiet") });
        QVERIFY2(idle.code == 0, qPrintable(idle.out + idle.err));
        QVERIFY2(idle.out.contains(QStringLiteral("no new messages to send")), qPrintable(idle.out));
    }

    void commandLineThatCannotRun_data()
    {
        QTest::addColumn<QByteArray>("paramCfg");
        QTest::addColumn<QByteArray>("listText");
        QTest::addColumn<QString>("message");
        const QByteArray selected = listLine(1, "127.0.97.9");
        // An empty paramCfg means no ParamCfg.dat is written at all.
        QTest::newRow("no folder set") << QByteArray() << selected << QStringLiteral("no trace-code folder is set");
        QTest::newRow("folder missing") << QByteArray("[set]\r\nTraceCodeDir=nowhere\r\n") << selected << QStringLiteral("does not exist");
        // "." exists as a folder, but the row has no selection mark, so no scale is selected.
        QTest::newRow("no selected scale") << QByteArray("[set]\r\nTraceCodeDir=.\r\n")
                                           << scaleListLine(1, { .address = "127.0.97.9", .pluFile = "shop.TXP" })
                                           << QStringLiteral("has no selected scale");
    }
    void commandLineThatCannotRun()
    {
        QFETCH(QByteArray, paramCfg);
        QFETCH(QByteArray, listText);
        QFETCH(QString, message);
        QTemporaryDir home;
        QVERIFY(writeFile(home.filePath(QStringLiteral("SYSTEM.CFG")), EnglishSettings));
        if (!paramCfg.isEmpty())
            QVERIFY(writeFile(home.filePath(QStringLiteral("ParamCfg.dat")), paramCfg));
        const QString list = home.filePath(QStringLiteral("shop.L32"));
        QVERIFY(writeFile(list, listText));
        const CliRun run = runCli(home.path(), { QStringLiteral("trace-codes"), QStringLiteral("--list"), list });
        // Code 2 marks a run that could not start, apart from the 1 of a scale failing.
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestTraceCodesEndToEnd)
#include "tst_tracecodes.moc"
