/*
 * Tests how SerialPortChoices builds the port list from the [Comm] settings and a given device
 * list, finds the configured port in it, and writes a chosen port back. Each test writes
 * SYSTEM.CFG into a TempHome, opens it as an IniFile and passes the system's ports explicitly, so
 * the results do not depend on the machine's own ports.
 */
#include "TempHome.h"

#include "config/IniFile.h"
#include "link/SerialPortChoices.h"

#include <QTest>

// The ports the communication settings offer and how a choice is stored.
class TestSerialPortChoices : public QObject
{
    Q_OBJECT
private slots:
    void comPortsThenTheSystemsOtherPorts()
    {
        TempHome home;
        home.write("SYSTEM.CFG", "[Comm]\r\nCOM2 Device=/dev/ttyUSB0\r\n");
        const IniFile settings(home.file("SYSTEM.CFG"));
        const QList<SerialPortChoice> choices =
            SerialPortChoices::list(&settings, { "/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1" });
        QStringList texts;
        for (const SerialPortChoice& choice : choices)
            texts.append(choice.Number == 0 ? QStringLiteral("-") : choice.text());
        // Index 0 means no port, and COM1 to COM4 keep their default or configured devices. Each
        // listed device not already used by them follows as COM5 upward, in the order given, so
        // /dev/ttyS0 and /dev/ttyUSB0 are not offered twice.
        QCOMPARE(texts, (QStringList { "-", "COM1 (/dev/ttyS0)", "COM2 (/dev/ttyUSB0)", "COM3 (/dev/ttyS2)", "COM4 (/dev/ttyS3)",
                                       "COM5 (/dev/ttyACM0)", "COM6 (/dev/ttyUSB1)" }));
    }

    void theConfiguredPortIsSelected_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("addedDevice"); // a port the system does not list now

        QTest::newRow("none") << QByteArray("Port=0") << 0 << QString();
        QTest::newRow("COM3") << QByteArray("Port=3") << 3 << QString();
        // With COM5 Device set to /dev/ttyUSB1, the list still makes /dev/ttyACM0 COM5 and
        // /dev/ttyUSB1 COM6. The port is therefore found by its device at index 6, not by the
        // number 5.
        QTest::newRow("by its device") << QByteArray("Port=5\r\nCOM5 Device=/dev/ttyUSB1") << 6 << QString();
        QTest::newRow("unplugged adapter") << QByteArray("Port=7\r\nCOM7 Device=/dev/ttyUSB9") << 7 << QStringLiteral("/dev/ttyUSB9");
    }

    void theConfiguredPortIsSelected()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, index);
        QFETCH(QString, addedDevice);
        TempHome home;
        home.write("SYSTEM.CFG", "[Comm]\r\n" + settings + "\r\n");
        IniFile ini(home.file("SYSTEM.CFG"));
        QList<SerialPortChoice> choices = SerialPortChoices::list(&ini, { "/dev/ttyACM0", "/dev/ttyUSB1" });
        const int port = ini.readInteger("Comm", "Port", 2);
        QCOMPARE(SerialPortChoices::indexOf(choices, port, &ini), index);
        QCOMPARE(choices[index].Number, index);
        if (!addedDevice.isEmpty())
            QCOMPARE(choices[index].Device, addedDevice);

        QVERIFY(SerialPortChoices::write(ini, choices[index]));
        const IniFile written(home.file("SYSTEM.CFG"));
        QCOMPARE(written.readInteger("Comm", "Port", -1), index);
        // A COMn Device key is checked only for ports above COM4. For example, the row found by
        // its device writes Port=6 and COM6 Device=/dev/ttyUSB1.
        if (index > 4)
            QCOMPARE(written.readString("Comm", "COM" + QByteArray::number(index) + " Device"), choices[index].Device.toUtf8());
    }
};

QTEST_GUILESS_MAIN(TestSerialPortChoices)
#include "tst_serialportchoices.moc"
