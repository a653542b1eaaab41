/*
 * Tests conversion between a scale's address text and its scale number. IPv4 text maps to the
 * 32-bit big-endian value of its four parts, read as a signed int, and other text is read as a
 * serial number. Invalid text gives 1234 from AddressToScaleNo, and parseScaleAddress returns an
 * empty optional for the same input. ScaleNoToAddress turns both kinds back into text.
 */
#include "link/ScaleNumber.h"

#include <QTest>

class TestScaleNumber : public QObject
{
    Q_OBJECT
private slots:
    void addressToScaleNo_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("isIP");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("valid");
        QTest::newRow("private address") << QByteArray("192.168.1.10") << true << -1062731510 << true;
        // The expected 1234 in rejected rows is the value that AddressToScaleNo returns for
        // invalid text.
        QTest::newRow("seven characters rejected") << QByteArray("1.1.1.1") << true << 1234 << false;
        QTest::newRow("eight characters") << QByteArray("10.1.1.1") << true << 0x0A010101 << true;
        QTest::newRow("seventeen characters") << QByteArray("192.168.100.1000") << true << 1234 << false;
        QTest::newRow("part of four digits") << QByteArray("1000.1.1.1") << true << 1234 << false;
        QTest::newRow("letters in a part") << QByteArray("192.16a.1.10") << true << 1234 << false;
        QTest::newRow("three parts") << QByteArray("192.168.10") << true << 1234 << false;
        // Anything after the fourth part is ignored, so the value is that of 10.0.0.1.
        QTest::newRow("characters after the fourth part") << QByteArray("10.0.0.1.99") << true << 0x0A000001 << true;
        QTest::newRow("serial number") << QByteArray("12345678") << false << 12345678 << true;
        // Nine digits are rejected, while eight are accepted.
        QTest::newRow("serial number of nine digits") << QByteArray("123456789") << false << 1234 << false;
        QTest::newRow("serial number not a number") << QByteArray("12ab") << false << 1234 << false;
        QTest::newRow("empty") << QByteArray() << false << 1234 << false;
    }
    void addressToScaleNo()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, isIP);
        QFETCH(int, expected);
        QFETCH(bool, valid);
        QCOMPARE(AddressToScaleNo(text, isIP), expected);
        QCOMPARE(parseScaleAddress(text, isIP).has_value(), valid);
    }

    void scaleNoToAddress()
    {
        QCOMPARE(ScaleNoToAddress(-1062731510, true), QByteArray("192.168.1.10"));
        QCOMPARE(ScaleNoToAddress(1234, false), QByteArray("1234"));
        // A round trip through the number gives the same address text back.
        QCOMPARE(ScaleNoToAddress(AddressToScaleNo("127.0.0.2", true), true), QByteArray("127.0.0.2"));
    }
};

QTEST_APPLESS_MAIN(TestScaleNumber)
#include "tst_scalenumber.moc"
