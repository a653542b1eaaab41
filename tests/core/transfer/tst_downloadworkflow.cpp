#include "TestPaths.h"
#include "WorkflowHarness.h"

#include "link/ScaleNumber.h"
#include "transfer/DownloadWorkflow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// "Download data" on the per-scale loop over scales modelled in the test: the images of one
// scale never reach another, a scale that stops answering ends "E" and the run goes on, and the
// PLU file of a row comes from the nearest row above that names one.
namespace {

ScaleRow rowWithPlu(const char* department, const char* address, const char* pluFile)
{
    ScaleRow row = scaleRow(department, true, "LS", address);
    row.setCell(ScaleListLayout::ColPluFile, pluFile);
    return row;
}

ImageSettings englishSettings(const QString& folder)
{
    ImageSettings settings;
    settings.programFolder = folder;
    settings.languageCode = "ENGLISH";
    settings.area = "ENGLISH";
    return settings;
}

DownloadChoice pluOnly()
{
    DownloadChoice choice;
    choice.plu = true;
    return choice;
}

// The write commands that reached scale number, in order, between its connect and the next one.
QList<FakeScaleState::Packet> packetsFor(WorkflowHarness& harness, qint32 number)
{
    QList<FakeScaleState::Packet> packets;
    bool inSession = false;
    for (const auto& packet : harness.scales->packetsCopy()) {
        if (packet.command == 0x0E && packet.address == 1) {
            inSession = packet.data.left(4) == IntToBcd(number, 8);
            continue;
        }
        if (inSession)
            packets.append(packet);
    }
    return packets;
}

int countOf(const QList<FakeScaleState::Packet>& packets, quint8 command)
{
    return static_cast<int>(std::count_if(packets.begin(), packets.end(), [&](const auto& p) { return p.command == command; }));
}

} // namespace

class TestDownloadWorkflow : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;
    QString FFolder;

private slots:
    void init()
    {
        FFolder = QDir(FDir.path()).filePath(QString::number(QDateTime::currentMSecsSinceEpoch())) + QLatin1Char('/');
        QVERIFY(QDir().mkpath(FFolder));
        QVERIFY(QFile::copy(QStringLiteral(TESSRA_TEST_DATA_DIR "/images/five.TXP"), FFolder + QStringLiteral("withmsg.TXP")));
        QVERIFY(QFile::copy(QStringLiteral(TESSRA_TEST_DATA_DIR "/images/five.TXP"), FFolder + QStringLiteral("nomsg.TXP")));
        QFile msg(FFolder + QStringLiteral("withmsg.MSG"));
        QVERIFY(msg.open(QIODevice::WriteOnly));
        msg.write("Fresh\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    }

    void aScaleWithoutMessagesGetsNoMessageImageOfAnother()
    {
        WorkflowHarness harness;
        harness.workDirectory = FFolder;
        harness.scales->acknowledgesWrites = true;
        harness.scales->scales[1001] = {};
        harness.scales->scales[1002] = {};
        ScaleListSnapshot list;
        list.Rows[0] = rowWithPlu("A", "1001", "withmsg.TXP");
        list.Rows[1] = rowWithPlu("B", "1002", "nomsg.TXP");
        DownloadWorkflow workflow(list, pluOnly(), englishSettings(FFolder));
        WorkflowContext context = harness.context();
        QVERIFY(workflow.run(context));
        QCOMPARE(harness.status.stateOf(1), 'O');
        QCOMPARE(harness.status.stateOf(2), 'O');
        const auto first = packetsFor(harness, 1001);
        const auto second = packetsFor(harness, 1002);
        QCOMPARE(countOf(first, 1), 2);
        QVERIFY(countOf(first, 2) > 0);
        QCOMPARE(countOf(second, 1), 2);
        QCOMPARE(countOf(second, 2), 0);
        QVERIFY(harness.status.lines.contains(QStringLiteral("sDownload Message")));
        QCOMPARE(harness.status.lines.count(QStringLiteral("sDownload PLU")), 2);
    }

    void aScaleThatStopsAnsweringEndsE()
    {
        WorkflowHarness harness;
        harness.workDirectory = FFolder;
        harness.scales->acknowledgesWrites = true;
        harness.scales->scales[1001] = {};
        harness.scales->scales[1002] = {};
        int pluRecords = 0;
        harness.scales->onPacket = [&](const FakeScaleState::Packet& packet) {
            if (packet.command == 1 && ++pluRecords == 1)
                harness.scales->scales[1001].answersRead = false;
        };
        ScaleListSnapshot list;
        list.Rows[0] = rowWithPlu("A", "1001", "nomsg.TXP");
        // No file of its own: the nearest row above gives it.
        list.Rows[1] = scaleRow("B", true, "LS", "1002");
        DownloadWorkflow workflow(list, pluOnly(), englishSettings(FFolder));
        WorkflowContext context = harness.context();
        QVERIFY(!workflow.run(context));
        QCOMPARE(harness.status.stateOf(1), 'E');
        QCOMPARE(harness.status.stateOf(2), 'O');
        QCOMPARE(harness.status.lines.count(QStringLiteral("sCommunicateError")), 1);
        const auto second = packetsFor(harness, 1002);
        // Two clears before the records on a 1024 PLU scale.
        QCOMPARE(second.at(2).command, quint8(0x0E));
        QCOMPARE(second.at(2).address, quint16(4));
        QCOMPARE(second.at(3).address, quint16(4));
        QCOMPARE(countOf(second, 1), 2);
        QCOMPARE(harness.status.lines.at(harness.status.lines.size() - 3), QStringLiteral(">>>>>>>>sLastDownloadData2026-03-04 05:06:07"));
        QCOMPARE(harness.status.lines.last(), QString(54, QLatin1Char('*')));
        QCOMPARE(harness.status.dayLogWrites, 1);
    }

    void aPluFileThatCannotBeBuiltClearsNothing()
    {
        WorkflowHarness harness;
        harness.workDirectory = FFolder;
        harness.scales->acknowledgesWrites = true;
        harness.scales->scales[1001] = {};
        QFile junk(FFolder + QStringLiteral("junk.PLU"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(300, 'Z'));
        junk.close();
        ScaleListSnapshot list;
        list.Rows[0] = rowWithPlu("A", "1001", "junk.PLU");
        DownloadWorkflow workflow(list, pluOnly(), englishSettings(FFolder));
        WorkflowContext context = harness.context();
        QVERIFY(!workflow.run(context));
        QCOMPARE(harness.status.stateOf(1), 'E');
        const auto packets = packetsFor(harness, 1001);
        for (const auto& packet : packets)
            QVERIFY(!(packet.command == 0x0E && packet.address == 4));
        QCOMPARE(countOf(packets, 1), 0);
        bool named = false;
        for (const QString& line : harness.status.lines)
            named = named || line.contains(QStringLiteral("junk.PLU"));
        QVERIFY(named);
    }
};

QTEST_MAIN(TestDownloadWorkflow)
#include "tst_downloadworkflow.moc"
