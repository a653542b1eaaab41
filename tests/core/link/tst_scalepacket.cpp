/*
 * Tests ScalePacket and SerialFrame. A packet is 261 bytes: command in byte 0, a little-endian
 * address in bytes 1–2 and payload from byte 3. Bytes 0–258 are summed into a 16-bit checksum,
 * stored low byte at 259 and high byte at 260. SerialFrame::encode turns a packet into a 302-byte
 * frame: 0x03 first, then 299 bytes each with the high bit set, then 0x04 0xFF. The tests also
 * check that decode gives the packet back, reports any damage through checksumOk, and always
 * returns a 261-byte packet. IntToBcd and ByteToBcd are tested on scale numbers and date parts.
 */
#include "link/ScalePacket.h"
#include "link/SerialFrame.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

QByteArray filledPacket(char value)
{
    return QByteArray(ScalePacket::Size, value);
}

QByteArray rampPacket()
{
    QByteArray packet(ScalePacket::Size, '\0');
    for (int i = 0; i < packet.size(); ++i)
        packet[i] = static_cast<char>(i * 7 + 3);
    // Sealed so that its checksum bytes are valid.
    ScalePacket::seal(reinterpret_cast<quint8*>(packet.data()));
    return packet;
}

QByteArray randomBytes(quint32 seed, int size)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random.bounded(256));
    return bytes;
}

} // namespace

class TestScalePacket : public QObject
{
    Q_OBJECT
private slots:
    void checksum_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<int>("sum");
        QTest::newRow("all zero") << filledPacket('\0') << 0;
        // 259 × 255 = 66045 = 0x101FD; only 16 bits are kept, giving 0x01FD.
        QTest::newRow("bytes 0..258 all 0xFF") << filledPacket('\xFF') << 0x01FD;
        QTest::newRow("one byte") << QByteArray(1, '\x05') + QByteArray(260, '\0') << 5;
        QByteArray counting(261, '\0');
        for (int i = 0; i < 259; ++i)
            counting[i] = static_cast<char>(i);
        // Bytes 0–255 sum to 32640, and bytes 256–258 wrap to 0, 1 and 2 as chars.
        QTest::newRow("every byte its own value") << counting << 32640 + 0 + 1 + 2;
        // Byte 258 is summed, while the 0xFF bytes at 259–260 are the checksum slots and are left
        // out.
        QTest::newRow("last summed byte") << QByteArray(258, '\0') + QByteArray("\x07\xFF\xFF", 3) << 7;
    }
    void checksum()
    {
        QFETCH(QByteArray, packet);
        QFETCH(int, sum);
        auto* bytes = reinterpret_cast<quint8*>(packet.data());
        QCOMPARE(ScalePacket::checksum(bytes), sum);
        ScalePacket::seal(bytes);
        QCOMPARE(static_cast<quint8>(packet.at(259)), sum & 0xFF);
        QCOMPARE(static_cast<quint8>(packet.at(260)), sum >> 8);
        QVERIFY(ScalePacket::checksumMatches(bytes));
        // Flipping one bit of a summed byte must make the stored checksum mismatch.
        packet[100] = static_cast<char>(packet.at(100) ^ 0x10);
        QVERIFY(!ScalePacket::checksumMatches(bytes));
    }

    void buildPlacesFields()
    {
        const QByteArray packet = ScalePacket::build(0x09, 0x01FB, QByteArray("\x11\x22", 2));
        QCOMPARE(packet.size(), ScalePacket::Size);
        // Address 0x01FB is stored low byte first, as FB 01, and the payload follows at byte 3.
        QCOMPARE(packet.left(5), QByteArray("\x09\xFB\x01\x11\x22", 5));
        QCOMPARE(ScalePacket::command(packet), 0x09);
        QCOMPARE(ScalePacket::address(packet), 0x01FB);
        // Bytes 5–258 not given by the payload are zero.
        QCOMPARE(packet.mid(5, 254), QByteArray(254, '\0'));
        QVERIFY(ScalePacket::checksumMatches(reinterpret_cast<const quint8*>(packet.constData())));
        // A 300-byte payload is cut to the 256 bytes from 3 to 258, leaving the checksum slots
        // free.
        const QByteArray cut = ScalePacket::build(1, 2, QByteArray(300, '\x01'));
        QCOMPARE(cut.mid(3, 256), QByteArray(256, '\x01'));
    }

    void intToBcd_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("bytes");
        // Two decimal digits per byte, lowest pair first: 1234 gives 34 12 00 00.
        QTest::newRow("default scale number") << 1234 << QByteArray("\x34\x12\x00\x00", 4);
        QTest::newRow("eight digits") << 12345678 << QByteArray("\x78\x56\x34\x12", 4);
        QTest::newRow("10.0.0.25") << 167772185 << QByteArray("\x85\x21\x77\x67", 4);
        QTest::newRow("192.168.1.10, negative") << -1062731510 << QByteArray("\xF0\xEB\x8D\x9E", 4);
        // Only 8 digits fit, so the leading 1 of 123456789 is dropped.
        QTest::newRow("ninth digit dropped") << 123456789 << QByteArray("\x89\x67\x45\x23", 4);
        QTest::newRow("broadcast") << 0 << QByteArray(4, '\0');
    }
    void intToBcd()
    {
        QFETCH(int, value);
        QFETCH(QByteArray, bytes);
        QCOMPARE(IntToBcd(value, 8), bytes);
    }

    void byteToBcd_data()
    {
        QTest::addColumn<uint>("value");
        QTest::addColumn<int>("bcd");
        // Only the last two decimal digits are kept, so 2026 gives 0x26.
        QTest::newRow("year 2026") << 2026u << 0x26;
        QTest::newRow("59 minutes") << 59u << 0x59;
        QTest::newRow("month 7") << 7u << 0x07;
        QTest::newRow("zero") << 0u << 0x00;
    }
    void byteToBcd()
    {
        QFETCH(uint, value);
        QFETCH(int, bcd);
        QCOMPARE(ByteToBcd(value), bcd);
    }

    void frameOfAllZeroPacket()
    {
        // Traced for zeros: 259 summed bytes are 2072 bits, or 296 × 7 bits, and the 16-bit
        // checksum takes 3 more bytes. Every one of those bytes is 0x80, a high bit over seven
        // zero bits.
        const QByteArray expected = QByteArray(1, '\x03') + QByteArray(296, '\x80') + QByteArray(3, '\x80') + QByteArray("\x04\xFF", 2);
        QCOMPARE(SerialFrame::encode(filledPacket('\0')), expected);
    }

    void frameRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::newRow("all zero") << filledPacket('\0');
        QTest::newRow("all 0xFF") << filledPacket('\xFF');
        QTest::newRow("ramp") << rampPacket();
        for (quint32 seed = 1; seed <= 4; ++seed) {
            QByteArray packet = randomBytes(seed, ScalePacket::Size);
            ScalePacket::seal(reinterpret_cast<quint8*>(packet.data()));
            QTest::newRow(qPrintable(QStringLiteral("random %1").arg(seed))) << packet;
        }
    }
    void frameRoundTrip()
    {
        QFETCH(QByteArray, packet);
        const QByteArray frame = SerialFrame::encode(packet);
        QCOMPARE(frame.size(), SerialFrame::Size);
        QCOMPARE(frame.at(0), '\x03');
        QCOMPARE(frame.at(300), '\x04');
        QCOMPARE(frame.at(301), '\xFF');
        for (int i = 1; i <= 299; ++i)
            QVERIFY2(static_cast<quint8>(frame.at(i)) & 0x80, qPrintable(QStringLiteral("byte %1").arg(i)));
        const SerialFrame::Decoded decoded = SerialFrame::decode(frame);
        QCOMPARE(decoded.packet, packet);
        // The frame reports the checksum exactly as the packet it carries has it; these packets
        // are all sealed.
        QCOMPARE(decoded.checksumOk, ScalePacket::checksumMatches(reinterpret_cast<const quint8*>(packet.constData())));
    }

    void decodeFindsDamage_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("flip");
        QTest::newRow("data bits") << 20 << 0x01;
        QTest::newRow("high-bit byte") << 8 << 0x04;
        QTest::newRow("checksum low") << 297 << 0x02;
        QTest::newRow("checksum high bits") << 299 << 0x02;
    }
    void decodeFindsDamage()
    {
        QFETCH(int, offset);
        QFETCH(int, flip);
        QByteArray frame = SerialFrame::encode(rampPacket());
        frame[offset] = static_cast<char>(frame.at(offset) ^ flip);
        // Damage anywhere in the data or the checksum bytes must show as a failed checksum.
        QVERIFY(!SerialFrame::decode(frame).checksumOk);
    }

    void decodeOfAnyLength()
    {
        for (int size = 0; size <= 400; ++size) {
            // Input of any length, even empty or longer than a frame, still yields a 261-byte
            // packet.
            const SerialFrame::Decoded decoded = SerialFrame::decode(randomBytes(static_cast<quint32>(size), size));
            QCOMPARE(decoded.packet.size(), ScalePacket::Size);
        }
    }
};

QTEST_APPLESS_MAIN(TestScalePacket)
#include "tst_scalepacket.moc"
