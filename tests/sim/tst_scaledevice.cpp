/*
 * Tests `ScaleDevice` packet by packet inside and outside a session: connecting, memory pages and
 * keyed blocks, capability and firmware replies, sales accounts read by command or by page ring,
 * program update mode and broadcasts. It also checks the parts around the device. `ScaleConfig`
 * validation and function files, `StateDirectory` save and load with its error messages,
 * `Transcript` lines, `FrameAssembler` framing, `FaultPlan` seeding, and `SimulatedScale` applying
 * faults to the device's replies. Most tests start from `Fixture`, whose constructor has already
 * connected the device, so the first packet a test sends is inside a session.
 */
#include "FaultPlan.h"
#include "FrameAssembler.h"
#include "ScaleDevice.h"
#include "ScaleRequests.h"
#include "SimulatedScale.h"
#include "StateDirectory.h"
#include "TestFiles.h"
#include "Transcript.h"

#include "function/FunctionBlock.h"
#include "link/ScaleCapabilities.h"
#include "link/ScalePacket.h"
#include "link/SerialFrame.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// Needed so that `ScaleConfig` can be used as a `QTest` data column.
Q_DECLARE_METATYPE(ScaleConfig)

namespace {

constexpr qint32 SerialNo = 12345678;

// Page low byte, page high byte, then the bank times 16. For example, page 512 in bank 1 gives 00
// 02 10.
QByteArray pageRequest(quint16 page, int bank = 0)
{
    const char data[3] = { static_cast<char>(page & 0xFF), static_cast<char>(page >> 8), static_cast<char>(bank * 16) };
    return ScalePacket::build(0x0E, 3, QByteArrayView(data, 3));
}

QByteArray le16(quint16 value)
{
    return QByteArray(1, static_cast<char>(value & 0xFF)) + QByteArray(1, static_cast<char>(value >> 8));
}

// By default a 1024-PLU scale of kind LB; the tests change single fields from here.
ScaleConfig config(ScaleConfig::PluClass pluClass = ScaleConfig::PluClass::Plu1024, const QByteArray& kind = "LB")
{
    ScaleConfig c;
    c.serialNo = SerialNo;
    c.pluClass = pluClass;
    c.kind = kind;
    return c;
}

QByteArray dataOf(const ScaleDevice::Reply& reply)
{
    return reply.packet.mid(ScalePacket::DataOffset, ScalePacket::DataSize);
}

// One 128-byte sales record filled with the byte n, so two records fill a 256-byte page and each
// one can be told apart.
QByteArray sale(int n)
{
    return QByteArray(128, static_cast<char>(n));
}

// A device of the configuration in a session, with the packets it accepted.
struct Fixture {
    explicit Fixture(const ScaleConfig& c = config()) : device(c)
    {
        // Records every packet the device accepts, starting with the connect sent just below. The
        // handler captures `this`, so a `Fixture` must not be copied or moved.
        device.setAcceptedHandler([this](const QByteArray& packet) { accepted.append(packet); });
        device.handle(connectPacket(SerialNo));
    }
    ScaleDevice device;
    QList<QByteArray> accepted;
};

} // namespace

class TestScaleDevice : public QObject
{
    Q_OBJECT
private slots:
    void connects_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("reply");
        // A connect is accepted for the scale's own serial number, for the default number 1234
        // when the scale stands alone, and for the number equal to the link address passed to
        // `handle`.
        QTest::newRow("serial number") << SerialNo << int(ScaleDevice::Reply::Acknowledge);
        QTest::newRow("default number 1234") << 1234 << int(ScaleDevice::Reply::Acknowledge);
        QTest::newRow("number of the link address") << 0x7F001F02 << int(ScaleDevice::Reply::Acknowledge);
        QTest::newRow("another scale's number") << 87654321 << int(ScaleDevice::Reply::None);
    }
    void connects()
    {
        QFETCH(int, number);
        QFETCH(int, reply);
        ScaleDevice device(config());
        int accepted = 0;
        device.setAcceptedHandler([&accepted](const QByteArray&) { ++accepted; });
        QCOMPARE(int(device.handle(connectPacket(number), 0x7F001F02).kind), reply);
        QCOMPARE(device.connected(), reply == ScaleDevice::Reply::Acknowledge);
        // The accepted handler runs once, for the accepted connect only. A connect for another
        // scale is not reported.
        QCOMPARE(accepted, device.connected() ? 1 : 0);
    }

    void connectSetsTheClock()
    {
        QByteArray packet = connectPacket(SerialNo);
        // Bytes 7 to 12 of the connect packet carry the clock that the device keeps. The packet is
        // sealed again after the change so that the checksum still matches.
        packet.replace(7, 6, QByteArray("\x26\x03\x05\x14\x07\x09", 6));
        ScalePacket::seal(reinterpret_cast<quint8*>(packet.data()));
        ScaleDevice device(config());
        device.handle(packet);
        QCOMPARE(device.clock(), QByteArray("\x26\x03\x05\x14\x07\x09", 6));
    }

    void outsideASessionOnlyConnectsCount()
    {
        ScaleDevice device(config());
        // Without a session, reads and writes get no reply at all (not a refusal) and leave memory
        // as it was.
        QCOMPARE(int(device.handle(pageRequest(0)).kind), int(ScaleDevice::Reply::None));
        QCOMPARE(int(device.handle(ScalePacket::build(1, 512)).kind), int(ScaleDevice::Reply::None));
        QVERIFY(device.data().memory.isEmpty());
    }

    void malformedPackets_data()
    {
        QByteArray badSum = ScalePacket::build(0x0E, 3);
        // Changed after the build sealed it, so only the checksum is wrong.
        badSum[100] = 1;
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<int>("reply");
        QTest::newRow("bad checksum") << badSum << int(ScaleDevice::Reply::Refusal);
        QTest::newRow("short") << QByteArray(20, '\x0E') << int(ScaleDevice::Reply::Refusal);
        // No bytes draws no reply, while a short packet is refused.
        QTest::newRow("empty") << QByteArray() << int(ScaleDevice::Reply::None);
        QTest::newRow("unknown control function") << ScalePacket::build(0x0E, 99) << int(ScaleDevice::Reply::Refusal);
    }
    void malformedPackets()
    {
        QFETCH(QByteArray, packet);
        QFETCH(int, reply);
        Fixture f;
        QCOMPARE(int(f.device.handle(packet).kind), reply);
    }

    void disconnectEndsTheSession()
    {
        Fixture f;
        // Control function 2 with the scale's BCD number ends the session. The next page read is
        // then treated as outside a session.
        QCOMPARE(int(f.device.handle(ScalePacket::build(0x0E, 2, IntToBcd(SerialNo, 8))).kind), int(ScaleDevice::Reply::Acknowledge));
        QVERIFY(!f.device.connected());
        QCOMPARE(int(f.device.handle(pageRequest(0)).kind), int(ScaleDevice::Reply::None));
    }

    void memoryWritesReadsAndClears()
    {
        Fixture f;
        const QByteArray block(256, '\x5A');
        QCOMPARE(int(f.device.handle(ScalePacket::build(1, 512, block)).kind), int(ScaleDevice::Reply::Acknowledge));
        // Command 148 goes to the keyed block store and not to memory, so page 512 still reads
        // 0x5A below.
        QCOMPARE(int(f.device.handle(ScalePacket::build(148, 512, QByteArray(256, '\x01'))).kind), int(ScaleDevice::Reply::Acknowledge));
        QCOMPARE(dataOf(f.device.handle(pageRequest(512))), block);
        QCOMPARE(f.device.data().blocks.value(ScaleData::blockKey(148, 512)), QByteArray(256, '\x01'));
        // A page never written reads as all 0xFF, and so does page 512 in bank 1: banks are kept
        // apart.
        QCOMPARE(dataOf(f.device.handle(pageRequest(600))), QByteArray(256, '\xFF'));
        QCOMPARE(dataOf(f.device.handle(pageRequest(512, 1))), QByteArray(256, '\xFF'));

        // Clears pages 511 to 513, both ends included, to zeros, including the two pages that were
        // never written.
        const QByteArray clear = le16(511) + le16(513) + QByteArray(1, '\0');
        QCOMPARE(int(f.device.handle(ScalePacket::build(0x0E, 4, clear)).kind), int(ScaleDevice::Reply::Acknowledge));
        for (quint16 page : { 511, 512, 513 })
            QCOMPARE(dataOf(f.device.handle(pageRequest(page))), QByteArray(256, '\0'));
        // The page just past the range is untouched and still reads as never written.
        QCOMPARE(dataOf(f.device.handle(pageRequest(514))), QByteArray(256, '\xFF'));
    }

    void capabilityReplyMatchesTheScale_data()
    {
        QTest::addColumn<ScaleConfig>("scale");
        QTest::addColumn<int>("pluClass");
        QTest::addColumn<int>("messageClass");
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("fontType");
        QTest::addColumn<int>("messageCount");
        QTest::addColumn<int>("nameWidth");
        ScaleConfig c = config();
        // Columns after the config: the PLU class code (0 for 1024, 1 for 5120, 2 for no limit),
        // message class, kind, font type, message count (-1 when the reply reports none) and name
        // width (36 unless set).
        QTest::newRow("1024") << c << 0 << 0 << QByteArray("LB") << 0 << -1 << 36;
        c.messageClass = 2;
        c.fontType = 3;
        c.nameWidth = 24;
        QTest::newRow("1024, 20000 messages, font 3, width 24") << c << 0 << 2 << QByteArray("LB") << 3 << -1 << 24;
        c = config();
        c.messageClass = 3;
        c.messageCount = 500;
        // Only this class 3 row expects a message count in the reply.
        QTest::newRow("1024, class 3, 500 messages") << c << 0 << 3 << QByteArray("LB") << 0 << 500 << 36;
        c = config(ScaleConfig::PluClass::Plu5120);
        c.messageClass = 1;
        QTest::newRow("5120, 1221 messages") << c << 1 << 1 << QByteArray("LB") << 0 << -1 << 36;
        c = config(ScaleConfig::PluClass::NoLimit, "LS");
        c.fontType = 4;
        c.nameWidth = 30;
        QTest::newRow("no limit LS, font 4") << c << 2 << 0 << QByteArray("LS") << 4 << -1 << 30;
        c = config(ScaleConfig::PluClass::NoLimit, "LP");
        c.messageClass = 2;
        QTest::newRow("no limit LP, 20000 messages") << c << 2 << 2 << QByteArray("LP") << 0 << -1 << 36;
    }
    void capabilityReplyMatchesTheScale()
    {
        QFETCH(ScaleConfig, scale);
        QFETCH(int, pluClass);
        QFETCH(int, messageClass);
        QFETCH(QByteArray, kind);
        QFETCH(int, fontType);
        QFETCH(int, messageCount);
        QFETCH(int, nameWidth);
        // Each row must be a configuration that validation accepts, or the reply could not carry
        // it.
        QVERIFY2(scale.validate().isEmpty(), qPrintable(scale.validate()));
        Fixture f(scale);
        const ScaleDevice::Reply reply = f.device.handle(ScalePacket::build(0x0E, 3, capabilityRequest()));
        QCOMPARE(int(reply.kind), int(ScaleDevice::Reply::Data));
        ScaleCapabilities caps;
        // Decodes the reply with the same function that reads a real scale's reply, so the device
        // and that decoder must agree on the layout.
        applyCapabilityReply(dataOf(reply), caps, 0);
        QCOMPARE(caps.pluClass, pluClass);
        QCOMPARE(caps.messageClass, messageClass);
        QCOMPARE(caps.scaleKind, kind);
        QCOMPARE(caps.fontType, fontType);
        QCOMPARE(caps.messageCountReported ? caps.messageCount : -1, messageCount);
        QCOMPARE(caps.nameWidth, nameWidth);
    }

    void configurationsTheReplyCannotCarry_data()
    {
        QTest::addColumn<ScaleConfig>("scale");
        ScaleConfig c = config(ScaleConfig::PluClass::Plu1024, "LS");
        // Validation rejects these pairings of PLU class, kind, name width, font type and message
        // class, since the capability reply has no way to state them.
        QTest::newRow("1024 of kind LS") << c;
        QTest::newRow("no limit of kind LB") << config(ScaleConfig::PluClass::NoLimit, "LB");
        c = config(ScaleConfig::PluClass::Plu5120);
        c.nameWidth = 24;
        QTest::newRow("5120 with a name width") << c;
        c = config(ScaleConfig::PluClass::NoLimit, "LP");
        c.fontType = 3;
        QTest::newRow("LP with a font type") << c;
        c = config();
        c.messageClass = 3;
        c.fontType = 4;
        QTest::newRow("class 3 with a font type") << c;
        c = config();
        c.kind = "XX";
        QTest::newRow("unknown kind") << c;
    }
    void configurationsTheReplyCannotCarry()
    {
        QFETCH(ScaleConfig, scale);
        QVERIFY(!scale.validate().isEmpty());
    }

    void firmwareNumber()
    {
        ScaleConfig c = config();
        c.firmware = 5472;
        Fixture f(c);
        const QByteArray data = dataOf(f.device.handle(ScalePacket::build(0x0E, 16, capabilityRequest())));
        // The firmware number is big-endian in data bytes 16 and 17. For example, 5472 is 0x15
        // then 0x60, and 21 * 256 + 96 = 5472.
        QCOMPARE(static_cast<quint8>(data.at(16)) * 256 + static_cast<quint8>(data.at(17)), 5472);
    }

    void functionBlock_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("0x0E") << 0x0E;
        QTest::newRow("factory variant 0x54") << 0x54;
    }
    void functionBlock()
    {
        QFETCH(int, command);
        Fixture f;
        const QByteArray block(256, '\x21');
        // Function 20 stores the function block whether it is sent under 0x0E or 0x54.
        QCOMPARE(int(f.device.handle(ScalePacket::build(static_cast<quint8>(command), 20, block)).kind), int(ScaleDevice::Reply::Acknowledge));
        // Command 0x6C with a one-byte 0x6C payload reads the stored block back.
        QCOMPARE(dataOf(f.device.handle(ScalePacket::build(0x6C, 0, QByteArray(1, '\x6C')))), block);
    }

    void salesOfNoLimitScales_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("readCommand");
        QTest::addColumn<int>("otherCommand");
        QTest::newRow("LP reads with 0x85") << QByteArray("LP") << 0x85 << 0x88;
        QTest::newRow("LS reads with 0x88") << QByteArray("LS") << 0x88 << 0x85;
    }
    void salesOfNoLimitScales()
    {
        QFETCH(QByteArray, kind);
        QFETCH(int, readCommand);
        QFETCH(int, otherCommand);
        Fixture f(config(ScaleConfig::PluClass::NoLimit, kind));
        for (int n = 1; n <= 5; ++n)
            f.device.data().sales.append(sale(n));
        const QByteArray count = dataOf(f.device.handle(ScalePacket::build(0x0E, 0x80)));
        // The sales count is big-endian in data bytes 4 to 7.
        QCOMPARE(count.mid(4, 4), QByteArray("\x00\x00\x00\x05", 4));
        // The address of the read command is a page index of two records. Page 1 holds sales 3 and
        // 4, and page 2 holds sale 5 with 0xFF padding after it.
        QCOMPARE(dataOf(f.device.handle(ScalePacket::build(static_cast<quint8>(readCommand), 1))), sale(3) + sale(4));
        QCOMPARE(dataOf(f.device.handle(ScalePacket::build(static_cast<quint8>(readCommand), 2))), sale(5) + QByteArray(128, '\xFF'));
        // Each no-limit kind answers only its own read command and refuses the other kind's.
        QCOMPARE(int(f.device.handle(ScalePacket::build(static_cast<quint8>(otherCommand), 0)).kind), int(ScaleDevice::Reply::Refusal));
        // Command 0x84 clears the whole sales account.
        QCOMPARE(int(f.device.handle(ScalePacket::build(0x84, 0)).kind), int(ScaleDevice::Reply::Acknowledge));
        QVERIFY(f.device.data().sales.isEmpty());
    }

    // The account of a scale read by page: two records a page in a ring; marking a page read
    // frees it and every unread page before it, so the next records start on the page after it.
    void salesReadByPage()
    {
        Fixture f;
        for (int n = 1; n <= 5; ++n)
            f.device.data().sales.append(sale(n));
        // The first four little-endian values of the reply are the first and last page of the
        // first unread area, then of the second. Zeros mean there is no second area. Five sales
        // fill pages 0x2000 to 0x2002.
        QCOMPARE(dataOf(f.device.handle(ScalePacket::build(0x0E, 0x16))).left(8), le16(0x2000) + le16(0x2002) + le16(0) + le16(0));
        QCOMPARE(dataOf(f.device.handle(pageRequest(0x2001))), sale(3) + sale(4));
        QCOMPARE(dataOf(f.device.handle(pageRequest(0x2002))), sale(5) + QByteArray(128, '\xFF'));
        QCOMPARE(dataOf(f.device.handle(pageRequest(0x2003))), QByteArray(256, '\xFF'));
        QCOMPARE(int(f.device.handle(ScalePacket::build(0x0E, 0x17, le16(0x2001))).kind), int(ScaleDevice::Reply::Acknowledge));
        QCOMPARE(f.device.data().sales, QList<QByteArray> { sale(5) });
        // After the mark, sale 5 is the only sale left, on page 0x2002, which is now both first
        // and last.
        QCOMPARE(dataOf(f.device.handle(ScalePacket::build(0x0E, 0x16))).left(4), le16(0x2002) + le16(0x2002));
        QCOMPARE(dataOf(f.device.handle(pageRequest(0x2002))), sale(5) + QByteArray(128, '\xFF'));
        // A page that has been freed reads as empty.
        QCOMPARE(dataOf(f.device.handle(pageRequest(0x2000))), QByteArray(256, '\xFF'));

        // A mark of a page that holds nothing unread (the page before the first) marks nothing.
        f.device.handle(ScalePacket::build(0x0E, 0x17, le16(0x2001)));
        QCOMPARE(f.device.data().sales.size(), 1);
        f.device.handle(ScalePacket::build(0x0E, 0x17, le16(0x2002)));
        QVERIFY(f.device.data().sales.isEmpty());
        // With nothing unread, the first page is one past the last page marked, so first comes
        // after last: 0x2003 and 0x2002.
        QCOMPARE(dataOf(f.device.handle(ScalePacket::build(0x0E, 0x16))).left(8), le16(0x2003) + le16(0x2002) + le16(0) + le16(0));
    }

    // Unread pages that run past the ring's end go on from its start: the second area.
    void salesWrapAroundTheRing()
    {
        Fixture f;
        // `salesFirstPage` counts pages from the ring base. Starting two pages before the end,
        // seven sales need four pages: the last two pages of the ring, then 0x2000 and 0x2001.
        f.device.data().salesFirstPage = ScaleDevice::SalesRingPages - 2;
        for (int n = 1; n <= 7; ++n)
            f.device.data().sales.append(sale(n));
        const quint16 last = ScaleDevice::SalesRingBase + ScaleDevice::SalesRingPages - 1;
        QCOMPARE(dataOf(f.device.handle(ScalePacket::build(0x0E, 0x16))).left(8), le16(last - 1) + le16(last) + le16(0x2000) + le16(0x2001));
        QCOMPARE(dataOf(f.device.handle(pageRequest(last))), sale(3) + sale(4));
        QCOMPARE(dataOf(f.device.handle(pageRequest(0x2001))), sale(7) + QByteArray(128, '\xFF'));
        // Marking 0x2000 frees the three pages from the start of the first area through 0x2000,
        // which is six sales. The first page index becomes 1, the index of 0x2001.
        f.device.handle(ScalePacket::build(0x0E, 0x17, le16(0x2000)));
        QCOMPARE(f.device.data().sales, QList<QByteArray> { sale(7) });
        QCOMPARE(f.device.data().salesFirstPage, 1);
    }

    // A scale that refuses its first clears keeps its account until a clear goes through.
    void refusedClears_data()
    {
        QTest::addColumn<int>("pluClass");
        QTest::addColumn<QByteArray>("clear");
        QTest::newRow("no limit, 0x84") << int(ScaleConfig::PluClass::NoLimit) << ScalePacket::build(0x84, 0);
        QTest::newRow("by page, mark read") << int(ScaleConfig::PluClass::Plu1024) << ScalePacket::build(0x0E, 0x17, le16(0x2000));
    }
    void refusedClears()
    {
        QFETCH(int, pluClass);
        QFETCH(QByteArray, clear);
        // The no-limit row uses kind LS and the 1024 row kind LB, the pairings that validation
        // accepts.
        ScaleConfig c = config(static_cast<ScaleConfig::PluClass>(pluClass), pluClass == int(ScaleConfig::PluClass::NoLimit) ? "LS" : "LB");
        // The first two clears are refused. Each one counts down, and the third goes through.
        c.refusedClears = 2;
        Fixture f(c);
        f.device.data().sales = { sale(1), sale(2) };
        QCOMPARE(int(f.device.handle(clear).kind), int(ScaleDevice::Reply::Refusal));
        QCOMPARE(int(f.device.handle(clear).kind), int(ScaleDevice::Reply::Refusal));
        QCOMPARE(f.device.data().sales.size(), 2);
        QCOMPARE(int(f.device.handle(clear).kind), int(ScaleDevice::Reply::Acknowledge));
        QVERIFY(f.device.data().sales.isEmpty());
    }

    void securityLogPage()
    {
        Fixture f;
        // Page 0xFC serves the security log. Before anything is stored there, data byte 103 reads
        // 0xA0.
        QCOMPARE(static_cast<quint8>(dataOf(f.device.handle(pageRequest(0xFC))).at(103)), 0xA0);
        f.device.data().securityLog = QByteArray(256, '\x31');
        QCOMPARE(dataOf(f.device.handle(pageRequest(0xFC))), QByteArray(256, '\x31'));
    }

    // A fresh scale reports the block of settings never changed; --function gives another.
    void functionBlockAtStart()
    {
        Fixture fresh;
        const QByteArray block = dataOf(fresh.device.handle(ScalePacket::build(0x6C, 0, QByteArray(1, '\x6C'))));
        QCOMPARE(block, FunctionBlock::defaultBlock());
        QCOMPARE(block.mid(5, 13).toHex(' '), QByteArray("05 03 00 00 07 06 00 00 01 01 7f 3f 02"));
        // The default block begins with five zero bytes.
        QCOMPARE(block.left(5), QByteArray(5, '\0'));

        ScaleConfig configured = config();
        configured.functionBlock = QByteArray(256, '\x42');
        Fixture given(configured);
        // A block in the configuration replaces the default for the fresh device.
        QCOMPARE(dataOf(given.device.handle(ScalePacket::build(0x6C, 0, QByteArray(1, '\x6C')))), configured.functionBlock);
    }

    void functionFiles_data()
    {
        // A whole packet of the kind a FUNCTION.USR file holds. Its 256 data bytes become the
        // block.
        QByteArray packet = ScalePacket::build(0x0E, 20, QByteArray(256, '\x17'));
        QByteArray badSum = packet;
        badSum[100] = 0;
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QString>("error");
        QTest::newRow("a block") << QByteArray(256, '\x09') << QByteArray(256, '\x09') << QString();
        QTest::newRow("FUNCTION.USR") << packet << QByteArray(256, '\x17') << QString();
        // A file is accepted either as a 256-byte block or as a 261-byte packet with a valid
        // checksum. A packet with a bad checksum, or any other size, is refused with a message
        // that names the path and the byte count.
        QTest::newRow("FUNCTION.USR with a wrong checksum") << badSum << QByteArray() << QStringLiteral("261 bytes");
        QTest::newRow("a dump of two blocks") << QByteArray(512, '\0') << QByteArray() << QStringLiteral("512 bytes");
        QTest::newRow("empty") << QByteArray() << QByteArray() << QStringLiteral("0 bytes");
    }
    void functionFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, block);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("FUNCTION.USR"));
        QVERIFY(writeFile(path, content));
        QString message;
        const std::optional<QByteArray> read = ScaleConfig::readFunctionFile(path, &message);
        QCOMPARE(read.value_or(QByteArray()), block);
        QVERIFY2(error.isEmpty() ? message.isEmpty() : message.contains(path) && message.contains(error), qPrintable(message));
        // A file that does not exist gives no block.
        QVERIFY(!ScaleConfig::readFunctionFile(dir.filePath(QStringLiteral("none")), &message));
    }

    void factoryParametersAndExtendedBarcodes()
    {
        Fixture f;
        QByteArray parameters(256, '\x05');
        parameters[0] = static_cast<char>(0xA6);
        // Command 0x50 stores the factory parameters whole.
        QCOMPARE(int(f.device.handle(ScalePacket::build(0x50, 0, parameters)).kind), int(ScaleDevice::Reply::Acknowledge));
        QCOMPARE(f.device.data().factoryParameters, parameters);
        // Commands 90 and 91 go to the keyed block store under their command and address.
        QCOMPARE(int(f.device.handle(ScalePacket::build(90, 0, QByteArray(256, '\xC2'))).kind), int(ScaleDevice::Reply::Acknowledge));
        QCOMPARE(int(f.device.handle(ScalePacket::build(91, 256, QByteArray(256, '\x55'))).kind), int(ScaleDevice::Reply::Acknowledge));
        QCOMPARE(f.device.data().blocks.value(ScaleData::blockKey(90, 0)), QByteArray(256, '\xC2'));
        QCOMPARE(f.device.data().blocks.value(ScaleData::blockKey(91, 256)), QByteArray(256, '\x55'));
    }

    // Enter (the scale restarts into its loader), connect, enter again, pages, leave (it restarts).
    void programUpdateMode()
    {
        Fixture f;
        const QByteArray page(256, '\x44');
        const auto send = [&f](quint16 address, const QByteArray& data = {}) {
            // Command 0x0F: address 0 enters update mode, address 1 leaves it, and other addresses
            // send program pages.
            return int(f.device.handle(ScalePacket::build(0x0F, address, data)).kind);
        };
        QCOMPARE(send(32, page), int(ScaleDevice::Reply::Refusal));
        QCOMPARE(send(0), int(ScaleDevice::Reply::Acknowledge));
        QVERIFY(f.device.inUpdateMode());
        // Entering ends the session, so a page sent now gets no reply until the scale is connected
        // again.
        QVERIFY(!f.device.connected());
        QCOMPARE(send(32, page), int(ScaleDevice::Reply::None));
        f.device.handle(connectPacket(SerialNo));
        QCOMPARE(send(0), int(ScaleDevice::Reply::Acknowledge));
        QVERIFY(f.device.connected());
        QCOMPARE(send(32, page), int(ScaleDevice::Reply::Acknowledge));
        // Pages below 32 are refused, as these checks of 31 and 2 show; only page 32 is stored.
        QCOMPARE(send(31, page), int(ScaleDevice::Reply::Refusal));
        QCOMPARE(send(2, page), int(ScaleDevice::Reply::Refusal));
        QCOMPARE(f.device.data().programPages.keys(), QList<quint16> { 32 });

        // Stopped half-way: the scale stays in update mode and a new run goes on.
        f.device.handle(ScalePacket::build(0x0E, 2));
        f.device.handle(connectPacket(SerialNo));
        QCOMPARE(send(0), int(ScaleDevice::Reply::Acknowledge));
        QVERIFY(f.device.connected());
        QCOMPARE(send(33, QByteArray(256, '\x45')), int(ScaleDevice::Reply::Acknowledge));
        QCOMPARE(f.device.data().programPages.keys(), (QList<quint16> { 32, 33 }));
        QCOMPARE(f.device.data().restarts, 0);

        // Leaving counts one restart, ends the session and keeps the received image.
        QCOMPARE(send(1), int(ScaleDevice::Reply::Acknowledge));
        QVERIFY(!f.device.inUpdateMode());
        QVERIFY(!f.device.connected());
        QCOMPARE(f.device.data().restarts, 1);
        QCOMPARE(f.device.data().programPages.value(32), page);

        // The next update starts a new image.
        f.device.handle(connectPacket(SerialNo));
        // Entering update mode again throws away the pages of the previous update.
        QCOMPARE(send(0), int(ScaleDevice::Reply::Acknowledge));
        QVERIFY(f.device.data().programPages.isEmpty());
    }

    void broadcastCountsThePackets()
    {
        ScaleDevice device(config());
        QByteArray notListed = ScalePacket::build(0x0E, 1);
        QCOMPARE(int(device.handle(notListed).kind), int(ScaleDevice::Reply::None));
        QVERIFY(!device.inBroadcast());

        QByteArray connect = ScalePacket::build(0x0E, 1);
        // Puts this scale's number in the fourth serial slot (byte 47). The device must look
        // through every slot, not only the first.
        connect.replace(35 + 4 * 3, 4, IntToBcd(SerialNo, 8));
        ScalePacket::seal(reinterpret_cast<quint8*>(connect.data()));
        QCOMPARE(int(device.handle(connect).kind), int(ScaleDevice::Reply::None));
        QVERIFY(device.inBroadcast());
        for (int i = 0; i < 4; ++i)
            QCOMPARE(int(device.handle(ScalePacket::build(1, static_cast<quint16>(512 + i), QByteArray(256, '\x07'))).kind),
                     int(ScaleDevice::Reply::None));
        QCOMPARE(int(device.handle(ScalePacket::build(0x0E, 34)).kind), int(ScaleDevice::Reply::None));
        QCOMPARE(device.broadcastCount(), 4);
        // Pages written during a broadcast are stored even though no reply is sent.
        QCOMPARE(device.data().memory.size(), 4);

        QCOMPARE(int(device.handle(ScalePacket::build(0x0E, 21, IntToBcd(87654321, 8))).kind), int(ScaleDevice::Reply::None));
        const ScaleDevice::Reply result = device.handle(ScalePacket::build(0x0E, 21, IntToBcd(SerialNo, 8)));
        QCOMPARE(int(result.kind), int(ScaleDevice::Reply::Data));
        // The result reply gives the count as a little-endian value in data bytes 4 and 5.
        QCOMPARE(dataOf(result).mid(4, 2), le16(4));
        // Disconnecting ends the broadcast as well.
        device.handle(ScalePacket::build(0x0E, 2));
        QVERIFY(!device.inBroadcast());
    }

    void transcriptLine()
    {
        QByteArray data(256, '\0');
        data[0] = static_cast<char>(0xAB);
        data[255] = 0x01;
        const QByteArray line = Transcript::line(ScalePacket::build(0x0E, 3, data));
        // A line is the command as two hex digits, the address as five decimal digits, a space
        // after each, then the 256 data bytes as 512 hex digits and a newline: 9 + 512 + 1
        // characters.
        QCOMPARE(line.left(9), QByteArray("0e 00003 "));
        QCOMPARE(line.mid(9, 2), QByteArray("ab"));
        QCOMPARE(line.right(3), QByteArray("01\n"));
        QCOMPARE(line.size(), 9 + 512 + 1);
    }

    void stateDirectoryRoundTrip()
    {
        QTemporaryDir dir;
        ScaleData saved;
        saved.memory.insert(512, QByteArray(256, '\x12'));
        saved.blocks.insert(ScaleData::blockKey(148, 7), QByteArray(256, '\x34'));
        saved.functionBlock = QByteArray(256, '\x56');
        saved.factoryParameters = QByteArray(256, '\x66');
        saved.programPages.insert(40, QByteArray(256, '\x9A'));
        saved.securityLog = QByteArray(256, '\x78');
        saved.sales = { sale(1), sale(2) };
        saved.salesFirstPage = 77;
        QString error;
        // Every field of `ScaleData` is given a value so that the round trip covers each file of
        // the directory.
        QVERIFY2(StateDirectory::save(dir.path(), saved, &error), qPrintable(error));
        ScaleData loaded;
        QVERIFY2(StateDirectory::load(dir.path(), loaded, &error), qPrintable(error));
        QCOMPARE(loaded.memory, saved.memory);
        QCOMPARE(loaded.blocks, saved.blocks);
        QCOMPARE(loaded.functionBlock, saved.functionBlock);
        QCOMPARE(loaded.factoryParameters, saved.factoryParameters);
        QCOMPARE(loaded.programPages, saved.programPages);
        QCOMPARE(loaded.securityLog, saved.securityLog);
        QCOMPARE(loaded.sales, saved.sales);
        QCOMPARE(loaded.salesFirstPage, 77);
    }

    void stateDirectoryErrorsNameFileAndLine_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // A memory line is a five-digit decimal address, a space, and 512 hex digits.
        const QByteArray good = "00512 " + QByteArray(256, '\x01').toHex() + '\n';
        QTest::newRow("short hex") << "memory.txt" << good + "00513 abcd\n" << "memory.txt, line 2";
        // 70000 does not fit in a 16-bit page address.
        QTest::newRow("address out of range") << "memory.txt" << "70000 " + QByteArray(256, '\x01').toHex() + '\n' << "memory.txt, line 1";
        // A memory-style line in blocks.txt is missing the command.
        QTest::newRow("missing command") << "blocks.txt" << good << "blocks.txt, line 1";
        // 130 bytes are not a whole number of 128-byte records.
        QTest::newRow("sales not whole records") << "sales.bin" << QByteArray(130, '\0') << "sales.bin: 130 bytes";
        QTest::newRow("function block size") << "function.bin" << QByteArray(10, '\0') << "function.bin: 10 bytes";
        QTest::newRow("sales page outside the ring") << "salespage.txt" << QByteArray("1024\n") << "salespage.txt: 1024";
        QTest::newRow("factory block size") << "factory.bin" << QByteArray(300, '\0') << "factory.bin: 300 bytes";
        // program.txt is checked line by line in the same way as memory.txt.
        QTest::newRow("firmware page") << "program.txt" << good + "00040 zz\n" << "program.txt, line 2";
    }
    void stateDirectoryErrorsNameFileAndLine()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(file), content));
        ScaleData data;
        QString error;
        QVERIFY(!StateDirectory::load(dir.path(), data, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
    }

    void frameAssembler()
    {
        const QByteArray first = SerialFrame::encode(ScalePacket::build(0x0E, 1));
        const QByteArray second = SerialFrame::encode(ScalePacket::build(0x0E, 2));
        FrameAssembler assembler;
        // The leading stray bytes are skipped, and the first 150 bytes of the frame are held back
        // until the rest arrives.
        QVERIFY(assembler.feed(QByteArray("\xFF\x10", 2) + first.left(150)).isEmpty());
        QList<QByteArray> frames = assembler.feed(first.mid(150) + second.left(50));
        // A complete frame is the first 301 bytes of the encoding. The 50 bytes of the second
        // frame stay in the buffer.
        QCOMPARE(frames, QList<QByteArray> { first.left(301) });
        // A frame cut short is followed by a whole one: only the whole one comes out.
        frames = assembler.feed(second.left(120) + second);
        // The 50 bytes held back and the 120 bytes that follow never make a valid frame. They are
        // dropped, and only the whole copy is returned.
        QCOMPARE(frames, QList<QByteArray> { second.left(301) });
    }

    void faultPlanRepeatsWithItsSeed()
    {
        FaultPlan a(42);
        FaultPlan b(42);
        for (FaultPlan* plan : { &a, &b }) {
            plan->setRate(FailureMode::Drop, 0.5);
            plan->setRate(FailureMode::Refuse, 1.0);
        }
        QList<bool> first;
        QList<bool> second;
        for (int i = 0; i < 50; ++i) {
            first.append(a.strikes(FailureMode::Drop));
            second.append(b.strikes(FailureMode::Drop));
            QVERIFY(a.strikes(FailureMode::Refuse));
            QVERIFY(!a.strikes(FailureMode::Corrupt));
            b.strikes(FailureMode::Refuse);
        }
        QCOMPARE(first, second);
        // Rate 0.5 gives both outcomes within 50 draws, so the equal lists show that the same seed
        // repeats the same draws.
        QVERIFY(first.contains(true) && first.contains(false));
        QByteArray packet = ScalePacket::build(0x0E, 3, QByteArray(256, '\x10'));
        a.corrupt(packet);
        QVERIFY(!ScalePacket::checksumMatches(reinterpret_cast<const quint8*>(packet.constData())));
    }

    void failureModesAtTheScale()
    {
        Fixture f;
        FaultPlan faults(3);
        SimulatedScale scale(f.device, faults);
        faults.setRate(FailureMode::Refuse, 1.0);
        SimulatedScale::Outcome outcome = scale.process(ScalePacket::build(1, 512, QByteArray(256, '\x01')), std::nullopt);
        // A refused packet is answered with the single byte 0x55 and is not passed to the device,
        // so memory stays empty.
        QCOMPARE(outcome.bytes, QByteArray(1, '\x55'));
        QVERIFY(f.device.data().memory.isEmpty());
        faults.setRate(FailureMode::Refuse, 0.0);
        faults.setRate(FailureMode::Drop, 1.0);
        QVERIFY(!scale.process(pageRequest(0), std::nullopt).reply);
        faults.setRate(FailureMode::Drop, 0.0);
        faults.setRate(FailureMode::Corrupt, 1.0);
        faults.setDelayMs(30);
        outcome = scale.process(pageRequest(0), std::nullopt);
        // Corruption damages the data reply so that its checksum fails, and the delay is passed on
        // to the caller.
        QCOMPARE(outcome.delayMs, 30);
        QVERIFY(!ScalePacket::checksumMatches(reinterpret_cast<const quint8*>(outcome.bytes.constData())));
        // A single-byte acknowledgement is not touched by Corrupt; only CorruptAck changes it.
        QCOMPARE(scale.process(connectPacket(SerialNo), std::nullopt).bytes, QByteArray(1, '\x02'));
        // An acknowledgement leaves as some other byte, which is no reply code.
        faults.setRate(FailureMode::CorruptAck, 1.0);
        const QByteArray damaged = scale.process(connectPacket(SerialNo), std::nullopt).bytes;
        QCOMPARE(damaged.size(), 1);
        QVERIFY(damaged != "\x02" && damaged != "\x55");
        // Five packets were received. The page reply and the damaged acknowledgement count as two
        // corruptions.
        QCOMPARE(scale.statistics().received, 5);
        QCOMPARE(scale.statistics().dropped, 1);
        QCOMPARE(scale.statistics().refused, 1);
        QCOMPARE(scale.statistics().corrupted, 2);
    }

    void randomInputNeverBreaksTheScale()
    {
        QRandomGenerator random(11);
        Fixture f(config(ScaleConfig::PluClass::NoLimit, "LS"));
        FaultPlan faults(5);
        SimulatedScale scale(f.device, faults);
        FrameAssembler assembler;
        for (int size = 0; size <= 400; ++size) {
            QByteArray bytes(size, '\0');
            for (char& c : bytes)
                c = static_cast<char>(random.bounded(256));
            // Raw random bytes go straight to the scale, with a link address, to show that it
            // copes with input that is not a packet.
            scale.process(bytes, 0x7F000002);
            // However the bytes fall, the assembler only ever returns frames of the full size.
            for (const QByteArray& frame : assembler.feed(bytes))
                QCOMPARE(frame.size(), SerialFrame::CompleteSize);
            // The same bytes as a well-formed packet, so they reach every command of a session.
            QByteArray packet = bytes.leftJustified(ScalePacket::Size, '\0', true);
            ScalePacket::seal(reinterpret_cast<quint8*>(packet.data()));
            // Connects again before each packet, since the random packet before it may have ended
            // the session.
            f.device.handle(connectPacket(SerialNo));
            const ScaleDevice::Reply reply = f.device.handle(packet);
            if (reply.kind == ScaleDevice::Reply::Data)
                QCOMPARE(reply.packet.size(), ScalePacket::Size);
        }
    }
};

QTEST_APPLESS_MAIN(TestScaleDevice)
#include "tst_scaledevice.moc"
