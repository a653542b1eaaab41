#include "CliProcess.h"
#include "SimProcess.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

// "Download data" through tessra-cli against tessra-scale-sim processes: what reaches the scale
// and in which order, what its memory holds afterwards, and how the run goes on past a scale
// that fails.
namespace {

constexpr int RecordSize = 261;

// A scale list line as the program writes it.
QByteArray listLine(const QByteArray& department, bool selected, const QByteArray& address, const QByteArray& pluFile, int row,
                    const QByteArray& labelD0 = {}, const QByteArray& labelD1 = {})
{
    return "\t" + department + "\t" + (selected ? "Y" : "") + "\tLS-" + QByteArray::number(row) + "\t\t" + address + "\t" + labelD0 + "\t"
        + labelD1 + "\t" + pluFile + "\t\t\t" + QByteArray::number(row) + "\t0\t2026-01-01 00:00:00\t\r\n";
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

// "CC AAAAA" of every transcript line.
QStringList commandsOf(const QByteArray& transcript)
{
    QStringList commands;
    for (const QByteArray& line : transcript.split('\n')) {
        if (!line.isEmpty())
            commands.append(QString::fromLatin1(line.left(8)));
    }
    return commands;
}

QString clearLine(int start, int end)
{
    QByteArray data(256, '\0');
    data[0] = char(start & 0xFF);
    data[1] = char(start >> 8);
    data[2] = char(end & 0xFF);
    data[3] = char(end >> 8);
    return QStringLiteral("0e 00004 ") + QString::fromLatin1(data.toHex());
}

QString recordLine(const QByteArray& record)
{
    const int address = quint8(record[1]) | (quint8(record[2]) << 8);
    return QStringLiteral("%1 %2 %3")
        .arg(quint8(record[0]), 2, 16, QLatin1Char('0'))
        .arg(address, 5, 10, QLatin1Char('0'))
        .arg(QString::fromLatin1(record.mid(3, 256).toHex()));
}

// The memory a simulator saved in its state directory, by block address.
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

const QByteArray EnglishSettings = "[Comm]\r\nRetry delay=100\r\n[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\n";

} // namespace

class TestDownloadEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void pluDownloadSendsClearsThenRecords_data()
    {
        QTest::addColumn<QString>("pluClass");
        QTest::addColumn<QStringList>("clears");
        QTest::newRow("1024") << "1024" << QStringList { clearLine(512, 767), clearLine(312, 508) };
        QTest::newRow("5120") << "5120" << QStringList { clearLine(1024, 2047), clearLine(512, 767), clearLine(312, 508) };
        QTest::newRow("no limit") << "nolimit" << QStringList { clearLine(1024, 2047), clearLine(512, 767), clearLine(816, 1012) };
    }
    void pluDownloadSendsClearsThenRecords()
    {
        QFETCH(QString, pluClass);
        QFETCH(QStringList, clears);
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
        QStringList expected { QStringLiteral("0e 00001"), QStringLiteral("0e 00003"), QStringLiteral("0e 00016") };
        expected += clears;
        for (qsizetype at = 0; at < plu.size(); at += RecordSize)
            expected.append(recordLine(plu.mid(at, RecordSize)));
        for (qsizetype at = 0; at < messages.size(); at += RecordSize) {
            const QByteArray record = messages.mid(at, RecordSize);
            // Blank blocks past the 197 standard messages are not sent.
            if (at / RecordSize > 197 && record.mid(3, 256) == QByteArray(256, '\xFF'))
                continue;
            expected.append(recordLine(record));
        }
        expected.append(QStringLiteral("0e 00002"));

        QStringList actual;
        for (const QByteArray& line : readFile(transcript).split('\n')) {
            if (line.isEmpty())
                continue;
            const QString text = QString::fromLatin1(line);
            // Connect, capability and firmware reads and the disconnect by command and address.
            const bool session = text.startsWith(QLatin1String("0e ")) && !text.startsWith(QLatin1String("0e 00004"));
            actual.append(session ? text.left(8) : text);
        }
        QCOMPARE(actual.size(), expected.size());
        QCOMPARE(actual, expected);

        const QMap<int, QByteArray> memory = savedMemory(state.path());
        for (qsizetype at = 0; at < plu.size(); at += RecordSize) {
            const QByteArray record = plu.mid(at, RecordSize);
            QCOMPARE(memory.value(quint8(record[1]) | (quint8(record[2]) << 8)), record.mid(3, 256));
        }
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
        const QStringList junkScale = commandsOf(readFile(transcript));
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
        const QStringList commands = commandsOf(readFile(transcript));
        // Scales of kind "LS" from firmware 5472 on: the format under 144 with the slot in the
        // address, the background under 145 at (slot - 6) + 256 * block.
        for (const char* expected : { "90 00000", "90 00001", "91 00000", "91 00001", "91 00256", "91 00257" })
            QVERIFY2(commands.contains(QLatin1String(expected)), expected);
        // Only the flagged images: no clear, no PLU record.
        QVERIFY(!commands.contains(QStringLiteral("0e 00004")));
        for (const QString& command : commands)
            QVERIFY(!command.startsWith(QLatin1String("01 ")));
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
        QVERIFY(writeFile(home.filePath(QStringLiteral("SYSTEM.CFG")), "[Comm]\r\nRetry delay=30\r\n[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\n"));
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
            QVERIFY(commandsOf(readFile(transcript)).count(QStringLiteral("0e 00003")) > 1);
        }
    }
};

QTEST_MAIN(TestDownloadEndToEnd)
#include "tst_download.moc"
