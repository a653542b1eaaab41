/*
 * Tests serialDeviceName, which turns a COM name into the device to open. Each row reads a
 * settings file that maps COM3 to /dev/ttyUSB0 and leaves COM2 empty. A configured name matches in
 * any letter case, other COM numbers get the platform's default, COM0 and empty text give no
 * device, and anything else is returned as it stands.
 */
#include "TestFiles.h"

#include "config/IniFile.h"
#include "link/SerialPortName.h"

#include <QTemporaryDir>
#include <QTest>

class TestSerialPortName : public QObject
{
    Q_OBJECT
private slots:
    void deviceName_data()
    {
        QTest::addColumn<QString>("commName");
        QTest::addColumn<QString>("device");
        QTest::newRow("configured device") << "COM3" << "/dev/ttyUSB0";
        QTest::newRow("any case") << "com3" << "/dev/ttyUSB0";
#ifdef Q_OS_WIN
        QTest::newRow("not configured") << "COM1" << "COM1";
#else
        QTest::newRow("not configured") << "COM1" << "/dev/ttyS0";
        // COM2 Device is present but empty, so it falls back to the default as if the key were
        // missing.
        QTest::newRow("not configured, COM2") << "COM2" << "/dev/ttyS1";
#endif
        QTest::newRow("port 0 is none") << "COM0" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("a device path as it stands") << "/dev/pts/7" << "/dev/pts/7";
        QTest::newRow("COM followed by letters") << "COMX" << "COMX";
    }
    void deviceName()
    {
        QFETCH(QString, commName);
        QFETCH(QString, device);
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("SYSTEM.CFG"));
        QVERIFY(writeFile(path, "[Comm]\r\nCOM3 Device=/dev/ttyUSB0\r\nCOM2 Device=\r\n"));
        const IniFile settings(path);
        QCOMPARE(serialDeviceName(commName, &settings), device);
    }
};

QTEST_APPLESS_MAIN(TestSerialPortName)
#include "tst_serialportname.moc"
