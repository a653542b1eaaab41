#include "SimulatedShop.h"
#include "TestImageSettings.h"
#include "WorkflowHarness.h"

#include "config/LanguageTable.h"
#include "hotkeys/DownloadHotkeyWorkflow.h"
#include "hotkeys/HotkeyBoard.h"
#include "hotkeys/HotkeyLayoutFile.h"

#include <QFileInfo>
#include <QTest>

// "Download hotkey" in the test's own process against simulated scales reached over UDP: each
// scale's memory holds the keys of its row's key file (or of the nearest one above, or of the
// key file named after its PLU file) in the layout of its PLU class; a row whose key file is
// missing ends "E" and the next scale is served all the same.
namespace {

struct Shop : SimulatedShop {
    qint32 taskResult = 0;

    bool download(const QByteArray& machineAddress = {})
    {
        DownloadHotkeyWorkflow workflow(list, englishImageSettings(home.path()), false, machineAddress);
        const bool done = run(workflow);
        taskResult = workflow.taskResult();
        return done;
    }
};

ScaleRow rowWith(const char* address, const char* hotkeyFile, const char* pluFile = "")
{
    ScaleRow row = scaleRow("Deli", true, "A", address);
    row.setCell(ScaleListLayout::ColHotkeyFile, hotkeyFile);
    row.setCell(ScaleListLayout::ColPluFile, pluFile);
    return row;
}

ScaleConfig noLimit()
{
    ScaleConfig config;
    config.pluClass = ScaleConfig::PluClass::NoLimit;
    config.kind = "LS";
    return config;
}

} // namespace

class TestDownloadHotkey : public QObject
{
    Q_OBJECT

private slots:
    void everyScaleHoldsItsKeys()
    {
        Shop shop;
        shop.home.write(QStringLiteral("deli.KEY"), "101\r\n-1\r\n103\r\n");
        shop.list.Rows[0] = rowWith("127.0.0.2", "deli.KEY");
        shop.list.Rows[1] = rowWith("127.0.0.3", "");
        SimulatedNetwork::Node& a = shop.network.add("127.0.0.2");
        SimulatedNetwork::Node& b = shop.network.add("127.0.0.3", noLimit());
        QVERIFY2(shop.download(), qPrintable(shop.text()));

        QCOMPARE(shop.status().stateOf(1), 'O');
        QCOMPARE(shop.status().stateOf(2), 'O');
        const QByteArray keys = QByteArray::fromHex("000101" "000000" "000103");
        QCOMPARE(a.device.data().memory.value(0x01FD).left(9), keys);
        QVERIFY(!a.device.data().memory.contains(0x00FD));
        // The second row names no key file: the one above is its.
        QCOMPARE(b.device.data().memory.value(0x03F8).left(9), keys);
        QVERIFY(b.device.data().memory.contains(0x03FA));
        QCOMPARE(shop.status().footers, QStringList { QStringLiteral(">>>>>>>>") + GetLangText("sLastDownloadHotkey") });
    }

    void aMissingKeyFileFailsItsScaleOnly()
    {
        Shop shop;
        shop.home.write(QStringLiteral("shop.KEY"), "42\r\n");
        shop.list.Rows[0] = rowWith("127.0.0.2", "missing.KEY");
        shop.list.Rows[1] = rowWith("127.0.0.3", "shop.KEY");
        SimulatedNetwork::Node& a = shop.network.add("127.0.0.2");
        SimulatedNetwork::Node& b = shop.network.add("127.0.0.3");
        QVERIFY(!shop.download());

        QCOMPARE(shop.status().stateOf(1), 'E');
        QVERIFY2(shop.text().contains(GetLangText("sHotkeyFileNotExist")), qPrintable(shop.text()));
        QVERIFY(!a.device.data().memory.contains(0x01FD));
        QCOMPARE(shop.status().stateOf(2), 'O');
        QCOMPARE(b.device.data().memory.value(0x01FD).left(3), QByteArray::fromHex("000042"));
    }

    // A layout file of the hotkey editor in the row is sent as the key file its layout gives:
    // the first pages on keys 1..112, the second pages on keys 113..224.
    void aLayoutFileSendsItsKeys()
    {
        Shop shop;
        HotkeyBoard board;
        board.placePlu(0, 0, { "7", "Apple", 1.5, "1.50", -1 });
        board.placePlu(2, 0, { "9", "Plum", 2, "2.00", -1 });
        board.placePlu(0, 1, { "8", "Pear", 1, "1.00", -1 });
        shop.home.write(QStringLiteral("deli.HotKey"), HotkeyLayoutFile::format(board));
        shop.list.Rows[0] = rowWith("127.0.0.2", "deli.HotKey");
        SimulatedNetwork::Node& a = shop.network.add("127.0.0.2", noLimit());
        QVERIFY2(shop.download(), qPrintable(shop.text()));
        QCOMPARE(shop.status().stateOf(1), 'O');
        QCOMPARE(a.device.data().memory.value(0x03F8).left(9), QByteArray::fromHex("000007" "000000" "000009"));
        // Key 113 follows keys 1..84 and four zero bytes, then keys 85..112 (3 bytes each).
        const QByteArray stream = a.device.data().memory.value(0x03F8) + a.device.data().memory.value(0x03F9);
        QCOMPARE(stream.mid(84 * 3 + 4 + 28 * 3, 3), QByteArray::fromHex("000008"));
    }

    // A machine's hotkey task: only its row, its result, and its key file in the done directory
    // only after the keys reached the scale.
    void aMachinesTask_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<int>("result");
        QTest::newRow("done") << QStringLiteral("answers") << 0;
        QTest::newRow("the write refused") << QStringLiteral("refuses") << -1;
        QTest::newRow("no scale") << QStringLiteral("absent") << -2;
    }
    void aMachinesTask()
    {
        QFETCH(QString, scale);
        QFETCH(int, result);
        Shop shop;
        shop.home.write(QStringLiteral("deli.KEY"), "5\r\n");
        shop.list.Rows[0] = rowWith("127.0.0.2", "deli.KEY");
        shop.list.Rows[1] = rowWith("127.0.0.3", "deli.KEY");
        SimulatedNetwork::Node& other = shop.network.add("127.0.0.2");
        if (scale != QLatin1String("absent")) {
            SimulatedNetwork::Node& machine = shop.network.add("127.0.0.3");
            if (scale == QLatin1String("refuses")) {
                machine.faultCommand = 0x02;
                machine.fault = SimulatedNetwork::Fault::Refused;
            }
        }
        QCOMPARE(shop.download("127.0.0.3"), result == 0);
        QCOMPARE(shop.taskResult, result);
        QVERIFY(other.commands.isEmpty());
        QCOMPARE(QFileInfo::exists(shop.home.file(QStringLiteral("deli.KEY"))), result != 0);
        QCOMPARE(QFileInfo::exists(shop.home.file(QStringLiteral("bak/deli.KEY"))), result == 0);
    }

    void theKeyFileOfThePluFileWhenNoRowNamesOne()
    {
        Shop shop;
        shop.home.write(QStringLiteral("fruit.KEY"), "9\r\n");
        shop.list.Rows[0] = rowWith("127.0.0.2", "", "fruit.TXP");
        SimulatedNetwork::Node& a = shop.network.add("127.0.0.2");
        QVERIFY2(shop.download(), qPrintable(shop.text()));
        QCOMPARE(a.device.data().memory.value(0x01FD).left(3), QByteArray::fromHex("000009"));
    }
};

QTEST_GUILESS_MAIN(TestDownloadHotkey)
#include "tst_downloadhotkey.moc"
