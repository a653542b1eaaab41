/*
 * Runs the program update workflow in this process against scales simulated on a simulated
 * network, then checks what each scale holds afterwards. Shop sets up two rows and a fixed moment,
 * and its update() builds a ProgramUpdateWorkflow over the shop's list and a file in the shop's
 * home, then runs it. Each test then reads the node's device data, the status letter of each row
 * and the shop's text. Every page check compares against expectedPages, while recordPackets and
 * accepted handlers watch or steer a run one packet at a time. initTestCase must install the
 * language table first, because the expected texts come from GetLangText.
 */
#include "SimulatedShop.h"
#include "TempHome.h"
#include "WorkflowHarness.h"

#include "config/LanguageTable.h"
#include "link/ProgramUpdate.h"
#include "link/ScalePacket.h"
#include "transfer/ProgramUpdateWorkflow.h"
#include "transfer/ServiceCode.h"

#include <QTest>

#include <memory>

// "Update program" in the test's own process against simulated scales reached over UDP: the
// pages from 32 on reach the scale in update mode, the last page carries the program value, the
// scale restarts with the new program and is not disconnected afterwards; a run stopped in the
// middle leaves the scale in update mode and the next run completes the update.
namespace {

const QDate Today(2026, 3, 4);

// Every byte falls in 1..253 and is never zero, so no file byte can be mistaken for the zero
// padding or the zeroed program value in expectedPages. For example, i = 256 gives (1792 + 1) %
// 253 + 1 = 23.
QByteArray programBytes(int length)
{
    QByteArray bytes(length, '\0');
    for (int i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 256) % 253 + 1);
    return bytes;
}

// The pages the scale should hold after the update of a program file: 32 on, the last with its
// bytes 254 and 255 set to the program value 0.
QMap<quint16, QByteArray> expectedPages(const QByteArray& file)
{
    QByteArray padded = file;
    // Rounds the file up to whole pages: 40 * 256 + 100 bytes become 41 * 256, so pages 32..40 are
    // expected, and page 40 holds its 100 file bytes followed by zeros.
    padded.resize((file.size() + 255) / 256 * 256, '\0');
    // The last two bytes are overwritten even when the file fills its last page, because the
    // program value 0 is expected there.
    padded[padded.size() - 2] = '\0';
    padded[padded.size() - 1] = '\0';
    QMap<quint16, QByteArray> pages;
    // No page below 32 is ever expected, and a 32-page file gives an empty map.
    for (int page = 32; page < padded.size() / 256; ++page)
        pages.insert(static_cast<quint16>(page), padded.mid(page * 256, 256));
    return pages;
}

struct Shop : SimulatedShop {
    Shop()
    {
        list.Rows[0] = scaleRow("Deli", true, "A", "127.0.0.2");
        list.Rows[1] = scaleRow("Bakery", true, "B", "127.0.0.3");
        // The run's moment falls on Today, the same day the service-step test passes to
        // ServiceCode::of.
        moment = QDateTime(Today, QTime(5, 6, 7));
    }
    bool update(const QString& file)
    {
        ProgramUpdateWorkflow workflow(list, home.file(file));
        return run(workflow);
    }
};

// The packets a scale accepted, in order.
std::shared_ptr<QList<QByteArray>> recordPackets(SimulatedNetwork::Node& node)
{
    auto packets = std::make_shared<QList<QByteArray>>();
    // The handler and the caller share the list through the shared pointer, so the packets
    // recorded during the run can still be read after it.
    node.device.setAcceptedHandler([packets](const QByteArray& packet) { packets->append(packet); });
    return packets;
}

} // namespace

class TestProgramUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Only sProgramInfo is defined here, and thePagesFrom32ReachEveryScale checks the line
        // built from its two %d fields.
        FLanguageHome.write(QStringLiteral("tessra_en.lng"), "[Strings]\r\nsProgramInfo=Program version: %d  Program value: %d\r\n");
        auto table = std::make_shared<LanguageTable>(FLanguageHome.file(QStringLiteral("tessra_en.lng")), "_en");
        table->FillLanguageDefaults();
        setProcessLanguage(table);
    }
    void cleanupTestCase() { setProcessLanguage(nullptr); }

    void thePagesFrom32ReachEveryScale_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("32 pages: update mode entered and left, no page") << 32 * 256;
        QTest::newRow("33 pages: page 32 alone") << 33 * 256;
        QTest::newRow("a last page the file does not fill") << 40 * 256 + 100;
    }
    void thePagesFrom32ReachEveryScale()
    {
        QFETCH(int, length);
        Shop shop;
        const QByteArray file = programBytes(length);
        shop.home.write(QStringLiteral("scale.bin"), file);
        SimulatedNetwork::Node& a = shop.network.add("127.0.0.2");
        SimulatedNetwork::Node& b = shop.network.add("127.0.0.3");
        QVERIFY2(shop.update(QStringLiteral("scale.bin")), qPrintable(shop.text()));

        for (SimulatedNetwork::Node* node : { &a, &b }) {
            QCOMPARE(node->device.data().programPages, expectedPages(file));
            QCOMPARE(node->device.data().restarts, 1);
        }
        QCOMPARE(shop.status().stateOf(1), 'O');
        QCOMPARE(shop.status().stateOf(2), 'O');
        // Leaving update mode restarts the scale: no disconnect follows.
        QCOMPARE(a.commands.value(0x0E), 2);
        const QString text = shop.text();
        // There is one start line per scale, so both rows took part.
        QCOMPARE(text.count(GetLangText("sUpdateProgram") + QStringLiteral("...")), 2);
        QVERIFY2(text.contains(GetLangText("sLastUpdate")), qPrintable(text));
        // The line comes from the sProgramInfo template written in initTestCase, and the value 0
        // matches the zeroed bytes 254 and 255 of the last page.
        QVERIFY2(text.contains(QStringLiteral("Program version: 0  Program value: 0")), qPrintable(text));
    }

    void aStoppedUpdateIsCompletedByTheNextRun()
    {
        Shop shop;
        // Only the first row is left, so the run updates a single scale.
        shop.list.Rows[1] = ScaleRow();
        const QByteArray file = programBytes(64 * 256);
        shop.home.write(QStringLiteral("scale.bin"), file);
        SimulatedNetwork::Node& a = shop.network.add("127.0.0.2");
        // Asks for a stop once the scale accepts 0x0F at address 40, the packet for page 40 of a
        // 64-page file, so the run ends partway through pages 32..63.
        a.device.setAcceptedHandler([&shop](const QByteArray& packet) {
            if (ScalePacket::command(packet) == 0x0F && ScalePacket::address(packet) == 40)
                shop.stop.request();
        });
        QVERIFY(!shop.update(QStringLiteral("scale.bin")));
        QCOMPARE(shop.status().stateOf(1), 'E');
        QVERIFY(shop.text().contains(GetLangText("sStoppedByUser")));
        QCOMPARE(a.device.data().restarts, 0);
        QVERIFY(!a.device.data().programPages.isEmpty());
        // Some pages arrived, but fewer than the 32 pages 32..63, and no restart took place.
        QVERIFY(a.device.data().programPages.size() < 32);

        // The handler is removed and the stop is reset before the retry; if either stayed, the
        // second run would be stopped at page 40 again.
        a.device.setAcceptedHandler({});
        shop.stop.clear();
        QVERIFY2(shop.update(QStringLiteral("scale.bin")), qPrintable(shop.text()));
        QCOMPARE(shop.status().stateOf(1), 'O');
        // After the retry every page matches the reference, including the pages the stopped run
        // had already stored.
        QCOMPARE(a.device.data().programPages, expectedPages(file));
        QCOMPARE(a.device.data().restarts, 1);
    }

    void theServiceStepComesFirstWhenTheCodeIsSet_data()
    {
        QTest::addColumn<bool>("codeSet");
        QTest::newRow("service code in row 32") << true;
        QTest::newRow("no service code") << false;
    }
    void theServiceStepComesFirstWhenTheCodeIsSet()
    {
        QFETCH(bool, codeSet);
        Shop shop;
        shop.list.Rows[1] = ScaleRow();
        // Index 31 is the 32nd row, and its name carries the service code for Today.
        if (codeSet)
            shop.list.Rows[31] = scaleRow(QByteArray::number(ServiceCode::of(Today)).constData(), false, "", "");
        shop.home.write(QStringLiteral("scale.bin"), programBytes(33 * 256));
        SimulatedNetwork::Node& a = shop.network.add("127.0.0.2");
        const auto packets = recordPackets(a);
        QVERIFY2(shop.update(QStringLiteral("scale.bin")), qPrintable(shop.text()));

        QList<QPair<int, int>> sequence;
        for (const QByteArray& packet : *packets)
            sequence.append({ ScalePacket::command(packet), ScalePacket::address(packet) });
        QList<QPair<int, int>> expected { { 0x0E, 1 } };
        if (codeSet)
            expected.append({ 0x0E, 3 });
        // With 33 pages the only page is 32. The scale sees 0x0E at address 1, then the optional
        // 0x0E at address 3, then 0x0F at address 0 twice with a second 0x0E at 1 in between, then
        // page 32 as 0x0F at address 32, and finally 0x0F at address 1.
        expected += { { 0x0F, 0 }, { 0x0E, 1 }, { 0x0F, 0 }, { 0x0F, 32 }, { 0x0F, 1 } };
        QCOMPARE(sequence, expected);
        if (codeSet) {
            // The service request is the second accepted packet, and its first three data bytes
            // are compared.
            const QByteArray request = packets->at(1).mid(ScalePacket::DataOffset, 3);
            QCOMPARE(request, QByteArray::fromHex("a55a10"));
        }
    }

    void failuresMarkTheScaleAndTheRunGoesOn_data()
    {
        QTest::addColumn<int>("faultAddress");
        QTest::addColumn<QString>("line");
        // A refusal of 0x0F at address 0 shows on the connect line, address 33 is the second page,
        // and address 1 shows on the disconnect line.
        QTest::newRow("update mode refused") << 0 << GetLangText("sConnect") + QStringLiteral("...") + GetLangText("sError");
        QTest::newRow("a page refused") << 33 << GetLangText("sCommunicateError");
        QTest::newRow("leaving refused") << 1 << GetLangText("sDisconnect") + QStringLiteral("...") + GetLangText("sError");
    }
    void failuresMarkTheScaleAndTheRunGoesOn()
    {
        QFETCH(int, faultAddress);
        QFETCH(QString, line);
        Shop shop;
        // A 34-page file gives pages 32 and 33, so address 33 is a real page packet.
        shop.home.write(QStringLiteral("scale.bin"), programBytes(34 * 256));
        SimulatedNetwork::Node& a = shop.network.add("127.0.0.2");
        a.faultCommand = 0x0F;
        a.faultAddress = faultAddress;
        a.fault = SimulatedNetwork::Fault::Refused;
        SimulatedNetwork::Node& b = shop.network.add("127.0.0.3");
        // The run as a whole reports failure because of scale a, yet it goes on to scale b.
        QVERIFY(!shop.update(QStringLiteral("scale.bin")));

        QCOMPARE(shop.status().stateOf(1), 'E');
        QVERIFY2(shop.text().contains(line), qPrintable(shop.text()));
        QCOMPARE(shop.status().stateOf(2), 'O');
        // Scale b received both pages, 32 and 33.
        QCOMPARE(b.device.data().programPages.size(), 2);
    }

    void aMissingProgramFileTouchesNoScale()
    {
        Shop shop;
        SimulatedNetwork::Node& a = shop.network.add("127.0.0.2");
        QVERIFY(!shop.update(QStringLiteral("missing.bin")));
        // No command of any kind reached the scale.
        QVERIFY(a.commands.isEmpty());
        QVERIFY2(shop.text().contains(QStringLiteral("missing.bin")), qPrintable(shop.text()));
    }

private:
    // Holds the language file written in initTestCase for the whole run.
    TempHome FLanguageHome;
};

QTEST_GUILESS_MAIN(TestProgramUpdate)
#include "tst_programupdate.moc"
