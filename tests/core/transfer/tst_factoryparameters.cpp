/*
 * Checks how FactoryParameters builds the key name for a parameter byte, what it holds when the
 * home folder has no config file, which values it takes from a written file, and what it reports
 * when the file can't be read. Each test makes a TempHome, may write the file into it, then calls
 * FactoryParameters::read on its path and inspects the returned fields.
 */
#include "TempHome.h"

#include "transfer/FactoryParameters.h"

#include <QTest>

class TestFactoryParameters : public QObject
{
    Q_OBJECT
private slots:
    void keys_data()
    {
        QTest::addColumn<int>("k");
        QTest::addColumn<QByteArray>("key");
        // The number is padded with spaces to three characters before the closing bracket, so 7
        // gives "byte[7  ]" and 255 fills the field exactly.
        QTest::newRow("one digit") << 7 << QByteArray("byte[7  ]");
        QTest::newRow("two digits") << 42 << QByteArray("byte[42 ]");
        QTest::newRow("three digits") << 255 << QByteArray("byte[255]");
    }
    void keys()
    {
        QFETCH(int, k);
        QFETCH(QByteArray, key);
        QCOMPARE(FactoryParameters::keyOf(k), key);
    }

    void missingFile()
    {
        TempHome home;
        const FactoryParameters parameters = FactoryParameters::read(home.path());
        QByteArray block(256, '\0');
        // With no file the block is 256 bytes, all zero except byte 0, which holds 0xA6. Firmware
        // writing defaults to on, the path is empty, and the result still counts as readable.
        block[0] = static_cast<char>(0xA6);
        QCOMPARE(parameters.block, block);
        QVERIFY(parameters.writeFirmware);
        QVERIFY(parameters.firmwarePath.isEmpty());
        QVERIFY(parameters.readable);
    }

    // Only the padded keys name parameter bytes; values are cut to their low byte.
    void valuesOfTheFile()
    {
        TempHome home;
        // IsDownkDownProg=0 turns firmware writing off, and the path is trimmed of its spaces. The
        // unpadded "byte[7]" is ignored, so the hex 0x2A sets byte 7. 300 keeps only 0x2C, and -1
        // becomes 0xFF. "byte[0  ]=5" leaves 0xA6 in place, and "x" leaves byte 100 at zero.
        home.write("FACCONFIG.INI", "[Factory]\r\nIsDownkDownProg=0\r\nbinFilePath=  fw\\scale.bin  \r\n"
                                    "byte[1  ]=17\r\nbyte[7]=99\r\nbyte[7  ]=0x2A\r\nbyte[42 ]=300\r\nbyte[255]=-1\r\n"
                                    "byte[0  ]=5\r\nbyte[100]=x\r\n");
        const FactoryParameters parameters = FactoryParameters::read(home.path());
        QCOMPARE(quint8(parameters.block[0]), quint8(0xA6));
        QCOMPARE(quint8(parameters.block[1]), quint8(17));
        QCOMPARE(quint8(parameters.block[7]), quint8(42));
        QCOMPARE(quint8(parameters.block[42]), quint8(300 & 0xFF));
        QCOMPARE(quint8(parameters.block[255]), quint8(0xFF));
        QCOMPARE(quint8(parameters.block[100]), quint8(0));
        QVERIFY(!parameters.writeFirmware);
        QCOMPARE(parameters.firmwarePath, QStringLiteral("fw\\scale.bin"));
    }

    void unreadableFile()
    {
        TempHome home;
        // A length of 24 copies both the embedded NUL and the literal's terminator into the file.
        // The file must then read as unreadable, with an error that names it.
        home.write("facconfig.ini", QByteArray("[factory]\r\nbyte[1  ]=3\0", 24));
        const FactoryParameters parameters = FactoryParameters::read(home.path());
        QVERIFY(!parameters.readable);
        QVERIFY2(parameters.error.contains(QStringLiteral("facconfig.ini")), qPrintable(parameters.error));
    }
};

QTEST_GUILESS_MAIN(TestFactoryParameters)
#include "tst_factoryparameters.moc"
