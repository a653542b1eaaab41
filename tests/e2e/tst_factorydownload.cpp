/*
 * Runs the factory-parameter download end to end against two simulated scales and checks what each
 * one stored. The Run fixture fills two scale rows and starts a DownloadWorkflow with only the
 * factory option chosen. Each test writes facconfig.ini and a program file into the home
 * directory, adds one network node per address, runs the workflow, and then inspects each row's
 * state letter, the log text and the device data. blockWith builds the 256-byte parameter block a
 * scale is expected to hold, and a node's fault fields or accepted-packet handler make a scale
 * refuse a command or record the commands it receives.
 */
#include "SimulatedShop.h"
#include "TestImageSettings.h"
#include "WorkflowHarness.h"

#include "config/LanguageTable.h"
#include "link/ScalePacket.h"
#include "transfer/DownloadWorkflow.h"

#include <QTest>

// "Download data" with the factory parameter option, in the test's own process against
// simulated scales reached over UDP: every selected scale gets the block of facconfig.ini (0xA6
// and the low bytes of the values), a refused write is never "O", and the program file that facconfig.ini
// names follows the parameters (a missing one is named and no program is sent).
namespace {

// Both rows are selected, so every test that adds two nodes expects a result for each scale.
struct Run : SimulatedShop {
    Run()
    {
        list.Rows[0] = scaleRow("Deli", true, "A", "127.0.0.2");
        list.Rows[1] = scaleRow("Deli", true, "B", "127.0.0.3");
    }
    bool run()
    {
        // Clearing plu leaves the factory transfer as the only work, so the device data checked
        // afterwards comes from that transfer alone.
        DownloadChoice choice;
        choice.plu = false;
        choice.factory = true;
        DownloadWorkflow workflow(list, choice, englishImageSettings(home.path()));
        return SimulatedShop::run(workflow);
    }
};

// Every byte not listed stays zero. For example, blockWith({{3, 5}}) is 0xA6 at index 0, 5 at
// index 3 and zero elsewhere.
QByteArray blockWith(const QList<QPair<int, int>>& bytes)
{
    QByteArray block(256, '\0');
    block[0] = '\xA6';
    // The cast keeps only the low byte, so 300 is stored as 44 (300 - 256).
    for (const auto& [k, value] : bytes)
        block[k] = static_cast<char>(value);
    return block;
}

} // namespace

class TestFactoryDownload : public QObject
{
    Q_OBJECT

private slots:
    void everyScaleGetsTheBlock_data()
    {
        QTest::addColumn<QByteArray>("facconfig");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("no facconfig.ini") << QByteArray() << blockWith({});
        QTest::newRow("values, low bytes") << QByteArray("[factory]\r\nbyte[1  ]=3\r\nbyte[7  ]=300\r\nbyte[255]=255\r\n")
                                          << blockWith({ { 1, 3 }, { 7, 44 }, { 255, 255 } });
        // With IsDownkDownProg=0, the program file is not sent even though binFilePath names an
        // existing fw.bin; the check that programPages is empty covers this row.
        QTest::newRow("firmware off") << QByteArray("[factory]\r\nIsDownkDownProg=0\r\nbinFilePath=fw.bin\r\nbyte[2  ]=9\r\n")
                                     << blockWith({ { 2, 9 } });
    }
    void everyScaleGetsTheBlock()
    {
        QFETCH(QByteArray, facconfig);
        QFETCH(QByteArray, expected);
        Run run;
        if (!facconfig.isEmpty())
            run.home.write(QStringLiteral("facconfig.ini"), facconfig);
        // fw.bin exists in every row, so an empty programPages shows that the parameters alone
        // decided whether a program was sent.
        run.home.write(QStringLiteral("fw.bin"), QByteArray(40 * 256, 'x'));
        SimulatedNetwork::Node& a = run.network.add("127.0.0.2");
        SimulatedNetwork::Node& b = run.network.add("127.0.0.3");
        QVERIFY2(run.run(), qPrintable(run.text()));

        QCOMPARE(run.status().stateOf(1), 'O');
        QCOMPARE(run.status().stateOf(2), 'O');
        QCOMPARE(a.device.data().factoryParameters, expected);
        QCOMPARE(b.device.data().factoryParameters, expected);
        // One done line is expected for each scale.
        QCOMPARE(run.text().count(FactoryTransfer::doneLine()), 2);
        QVERIFY(a.device.data().programPages.isEmpty());
    }

    void aRefusedBlockIsNeverDone()
    {
        Run run;
        SimulatedNetwork::Node& a = run.network.add("127.0.0.2");
        // Only the parameter write to scale A fails. Scale B is still served and logs the only
        // done line.
        a.faultCommand = 0x50;
        a.fault = SimulatedNetwork::Fault::Refused;
        SimulatedNetwork::Node& b = run.network.add("127.0.0.3");
        QVERIFY(!run.run());

        QCOMPARE(run.status().stateOf(1), 'E');
        QVERIFY(run.text().contains(GetLangText("sCommunicateError")));
        QCOMPARE(run.text().count(FactoryTransfer::doneLine()), 1);
        QCOMPARE(run.status().stateOf(2), 'O');
        // Without facconfig.ini, B still receives the block that is all zero after 0xA6.
        QCOMPARE(b.device.data().factoryParameters, blockWith({}));
    }

    void theProgramFileFollowsTheParameters_data()
    {
        QTest::addColumn<QByteArray>("binFilePath");
        QTest::addColumn<int>("pages");
        // The padded name " fw.bin " must still find the file, and its 40*256 bytes are expected
        // to arrive as 8 program pages.
        QTest::newRow("program file of 40 pages") << QByteArray(" fw.bin ") << 8;
        QTest::newRow("program file missing: parameters only") << QByteArray("gone.bin") << 0;
    }
    void theProgramFileFollowsTheParameters()
    {
        QFETCH(QByteArray, binFilePath);
        QFETCH(int, pages);
        Run run;
        run.home.write(QStringLiteral("facconfig.ini"), "[factory]\r\nbinFilePath=" + binFilePath + "\r\nbyte[3  ]=5\r\n");
        run.home.write(QStringLiteral("fw.bin"), QByteArray(40 * 256, 'x'));
        SimulatedNetwork::Node& a = run.network.add("127.0.0.2");
        QList<QPair<int, int>> sequence;
        // Records the command and address of each packet the scale accepts, in order, so the test
        // can check the sequence below.
        a.device.setAcceptedHandler([&sequence](const QByteArray& packet) {
            sequence.append({ ScalePacket::command(packet), ScalePacket::address(packet) });
        });
        run.network.add("127.0.0.3");
        QVERIFY2(run.run(), qPrintable(run.text()));

        QCOMPARE(run.status().stateOf(1), 'O');
        QCOMPARE(run.status().stateOf(2), 'O');
        QCOMPARE(a.device.data().factoryParameters, blockWith({ { 3, 5 } }));
        QCOMPARE(a.device.data().programPages.size(), pages);
        // A program download is expected to restart the scale exactly once. A parameters-only
        // download does not restart it.
        QCOMPARE(a.device.data().restarts, pages > 0 ? 1 : 0);
        if (pages > 0) {
            // The update unlock before update mode; after the restart the scale is connected
            // again for the rest of the download and disconnected at its end.
            const int unlock = sequence.indexOf(QPair<int, int>(0x0E, 16));
            const int enter = sequence.indexOf(QPair<int, int>(0x0F, 0));
            QVERIFY(unlock >= 0 && unlock < enter);
            QCOMPARE(sequence.mid(sequence.size() - 3),
                     (QList<QPair<int, int>> { { 0x0F, 1 }, { 0x0E, 1 }, { 0x0E, 2 } }));
        } else {
            // When the named program file is absent, the log must name it.
            QVERIFY2(run.text().contains(QStringLiteral("gone.bin")), qPrintable(run.text()));
        }
    }
};

QTEST_GUILESS_MAIN(TestFactoryDownload)
#include "tst_factorydownload.moc"
