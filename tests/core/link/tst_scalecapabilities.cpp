/*
 * Tests applyCapabilityReply, which reads a 256-byte capability reply into a ScaleCapabilities and
 * returns the lines describing the PLU and message types found. Replies are built from zeros with
 * chosen bytes set, with "LB1.00" in bytes 1–6 or with a countdown in bytes 1–255. Each row checks
 * the returned lines and every capability field. The last test applies a second, all-zero reply to
 * the same object, to show which fields an earlier reply keeps.
 */
#include "link/ScaleCapabilities.h"

#include <QTest>

namespace {

// 256 zero bytes, with each (offset, value) pair written in. An empty list gives the all-zero
// reply.
QByteArray reply(std::initializer_list<std::pair<int, int>> bytes)
{
    QByteArray data(256, '\0');
    for (const auto& [offset, value] : bytes)
        data[offset] = static_cast<char>(value);
    return data;
}

QByteArray noLimitReply(int byte8)
{
    // Byte 8 is the only input besides the text; the rows give 80 for LP and 0 for LS.
    QByteArray data = reply({ { 8, byte8 } });
    data.replace(1, 6, "LB1.00");
    return data;
}

QByteArray countdownReply(int byte0)
{
    QByteArray data = reply({ { 0, byte0 } });
    // Bytes 1–255 run from 255 down to 1, and byte 0 stays as given.
    for (int i = 0; i < 255; ++i)
        data[i + 1] = static_cast<char>(255 - i);
    return data;
}

} // namespace

class TestScaleCapabilities : public QObject
{
    Q_OBJECT
private slots:
    void applyReply_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("pluClass");
        QTest::addColumn<int>("messageClass");
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("fontType");
        // The flags column is the three label flags as "1 0 0"-style text.
        QTest::addColumn<int>("messageCount"); // -1: not reported
        QTest::addColumn<int>("nameWidth");
        QTest::addColumn<QString>("labelFlags");
        QTest::addColumn<int>("lfzkLimit");
        QTest::addColumn<QStringList>("lines");

        // For LP the second label flag is 0, where LS has 1.
        QTest::newRow("no limit, LP") << noLimitReply(80) << 2 << 0 << QByteArray("LP") << 0 << -1 << 36 << "1 0 0" << 4000
                                      << QStringList { "Scale PLU Type: No Limit", "Scale Message Type: 197 Message" };
        QTest::newRow("no limit, LS") << noLimitReply(0) << 2 << 0 << QByteArray("LS") << 0 << -1 << 36 << "1 1 0" << 4000
                                      << QStringList { "Scale PLU Type: No Limit", "Scale Message Type: 197 Message" };
        QTest::newRow("countdown: 5120 PLU, name width untouched")
            << countdownReply(0) << 1 << 0 << QByteArray("LB") << 0 << -1 << 36 << "1 1 0" << 4000
            << QStringList { "Scale PLU Type: 5120 PLU", "Scale Message Type: 197 Message" };
        // With the countdown, setting byte 0 to 0xAA raises the message class from 0 to 1,
        // reported as 1221 messages.
        QTest::newRow("countdown with 0xAA: 1221 messages")
            << countdownReply(0xAA) << 1 << 1 << QByteArray("LB") << 0 << -1 << 36 << "1 1 0" << 4000
            << QStringList { "Scale PLU Type: 5120 PLU", "Scale Message Type: 1221 Message" };
        QTest::newRow("all zero: 1024 PLU, LFZK limit 1500")
            << reply({}) << 0 << 0 << QByteArray("LB") << 0 << -1 << 36 << "1 1 0" << 1500
            << QStringList { "Scale PLU Type: 1024 PLU", "Scale Message Type: 197 Message" };
        // Byte 0 and byte 7 both 0xAA give message class 2, reported as 20000 messages.
        QTest::newRow("0xAA and 0xAA: 20000 messages")
            << reply({ { 0, 0xAA }, { 7, 0xAA } }) << 0 << 2 << QByteArray("LB") << 0 << -1 << 36 << "1 1 0" << 1500
            << QStringList { "Scale PLU Type: 1024 PLU", "Scale Message Type: 20000 Message" };
        // Class 3 yields no message line, so only the PLU line is returned.
        QTest::newRow("model byte 2: class 3, no message line")
            << reply({ { 0, 0xAA }, { 8, 2 } }) << 0 << 3 << QByteArray("LB") << 0 << -1 << 36 << "1 1 0" << 1500
            << QStringList { "Scale PLU Type: 1024 PLU" };
        // Byte 8 values 0x12 and 0x75 set font types 3 and 4; the other rows keep 0.
        QTest::newRow("model byte 0x12: font type 3") << reply({ { 8, 0x12 } }) << 0 << 0 << QByteArray("LB") << 3 << -1 << 36
                                                      << "1 1 0" << 1500
                                                      << QStringList { "Scale PLU Type: 1024 PLU", "Scale Message Type: 197 Message" };
        QTest::newRow("model byte 0x75: font type 4") << reply({ { 8, 0x75 } }) << 0 << 0 << QByteArray("LB") << 4 << -1 << 36
                                                      << "1 1 0" << 1500
                                                      << QStringList { "Scale PLU Type: 1024 PLU", "Scale Message Type: 197 Message" };
        // Byte 9 0xAB marks the count as reported, and bytes 10 and 11 give it high byte first:
        // 0x01 0x2C is 300. Byte 25 gives a name width of 24, and this reply adds a third line
        // with the count.
        QTest::newRow("message count 300, name width 24, flags")
            << reply({ { 9, 0xAB }, { 10, 0x01 }, { 11, 0x2C }, { 22, 1 }, { 24, 0xAC }, { 25, 24 } }) << 0 << 0
            << QByteArray("LB") << 0 << 300 << 24 << "0 1 1" << 1500
            << QStringList { "Scale PLU Type: 1024 PLU", "Scale Message Type: 197 Message", "Scale Message Type: 300 Message" };
        QByteArray lpFlags = noLimitReply(80);
        // Byte 23 is 0x03, yet LP's second flag is 1, taken from bit 0 alone.
        lpFlags[23] = 0x03;
        QTest::newRow("LP takes the second flag from bit 0 of byte 23")
            << lpFlags << 2 << 0 << QByteArray("LP") << 0 << -1 << 36 << "1 1 0" << 4000
            << QStringList { "Scale PLU Type: No Limit", "Scale Message Type: 197 Message" };
    }
    void applyReply()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, pluClass);
        QFETCH(int, messageClass);
        QFETCH(QByteArray, kind);
        QFETCH(int, fontType);
        QFETCH(int, messageCount);
        QFETCH(int, nameWidth);
        QFETCH(QString, labelFlags);
        QFETCH(int, lfzkLimit);
        QFETCH(QStringList, lines);
        ScaleCapabilities caps;
        // The third argument 4000 is the value expected in lfzkCharLimit for the no-limit and
        // countdown rows.
        QCOMPARE(applyCapabilityReply(data, caps, 4000), lines);
        QCOMPARE(caps.pluClass, pluClass);
        QCOMPARE(caps.messageClass, messageClass);
        QCOMPARE(caps.scaleKind, kind);
        QCOMPARE(caps.fontType, fontType);
        // -1 in the data means no count may be reported; a reported count must also match.
        QCOMPARE(caps.messageCountReported, messageCount >= 0);
        if (messageCount >= 0)
            QCOMPARE(caps.messageCount, messageCount);
        QCOMPARE(caps.nameWidth, nameWidth);
        // The third flag is a bool, so it is printed as 1 or 0 to compare all three as text.
        QCOMPARE(QStringLiteral("%1 %2 %3").arg(caps.labelFlag1).arg(caps.labelFlag2).arg(caps.labelFlag3 ? 1 : 0), labelFlags);
        QCOMPARE(caps.lfzkCharLimit, lfzkLimit);
    }

    void laterReadsKeepWhatTheyDoNotSay()
    {
        ScaleCapabilities caps;
        // Bytes 10–11 are 0x00 0x09, so the count is 9; byte 25 gives a name width of 20.
        applyCapabilityReply(reply({ { 8, 0x75 }, { 9, 0xAB }, { 11, 9 }, { 25, 20 } }), caps, 100);
        // An all-zero reply says nothing about these fields, so the values from the first reply
        // must survive it.
        applyCapabilityReply(reply({}), caps, 100);
        QCOMPARE(caps.fontType, 4);
        QVERIFY(caps.messageCountReported);
        QCOMPARE(caps.messageCount, 9);
        QCOMPARE(caps.nameWidth, 20);
        // The limit stays at the 100 passed in, not the 1500 that the all-zero row gives with
        // 4000.
        QCOMPARE(caps.lfzkCharLimit, 100);
    }
};

QTEST_APPLESS_MAIN(TestScaleCapabilities)
#include "tst_scalecapabilities.moc"
