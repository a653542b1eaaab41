/*
 * Drives the communication, connect, detect-port and reverse-test dialogs through their named
 * child widgets, then reads SYSTEM.CFG back to see what they stored. System settings are loaded
 * once from a temporary home, and every dialog gets the same shared settings file, which each test
 * rewrites before building its dialog. Message boxes are scripted, so answers are queued ahead of
 * time and the shown texts are taken afterwards. The port-detection and echo tests use a
 * pseudo-terminal pair, one end held by a simulated scale or a QSerialPort, and are skipped when
 * socat is missing.
 */
#include "PtyPair.h"
#include "SimProcess.h"
#include "TempHome.h"

#include "common/UserDialogs.h"
#include "diagnostics/TDetectPortDlg.h"
#include "diagnostics/TReverseTestDlg.h"
#include "link/TCommDlg.h"
#include "link/TConnectDlg.h"

#include "config/IniFile.h"
#include "config/SystemSettings.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSerialPort>
#include <QTest>

// The communication settings, connect-to, detect-port and reverse-test dialogs against a
// SYSTEM.CFG of their own.
class TestLinkDialogs : public QObject
{
    Q_OBJECT
private:
    // Temporary home holding SYSTEM.CFG, kept for the whole test case.
    TempHome FHome;
    // Settings file taken from systemSettings() in initTestCase and handed to each dialog.
    std::shared_ptr<IniFile> FSettings;

    // findChild by object name returns null for a missing or differently typed widget, and the
    // tests use the result at once, so these names must match the dialogs' own.
    template <typename T>
    static T* child(QWidget* dialog, const char* name)
    {
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }

    void setSettings(const QByteArray& text)
    {
        FHome.write("SYSTEM.CFG", text);
    }

private slots:
    void initTestCase()
    {
        // Settings must be loaded before systemSettings() can hand out the file, and scripting
        // must be on before any dialog could show a message box.
        LoadSystemSettings(FHome.path());
        FSettings = systemSettings().SettingsFile;
        UserDialogs::setScripted(true);
    }

    void commDialogShowsAndStoresTheLink_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("shownSerialNo");
        QTest::addColumn<bool>("tcpIp");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("storedSerialNo");

        QTest::newRow("serial number") << QByteArray("[Comm]\r\nMode=0\r\nPort=3\r\nBaudRate=2\r\n[Profile]\r\nSerial No=77343338\r\n")
                                       << QStringLiteral("77343338") << false << QStringLiteral("12345678") << 12345678;
        QTest::newRow("address") << QByteArray("[Comm]\r\nMode=1\r\n[Profile]\r\nSerial No=167772185\r\n") << QStringLiteral("10.0.0.25")
                                 << true << QStringLiteral("192.168.1.10") << -1062731510;
        QTest::newRow("an address that does not parse") << QByteArray("[Comm]\r\nMode=1\r\n") << QStringLiteral("1234") << true
                                                        << QStringLiteral("1.1.1.1") << 1234;
        // A number of at most 8 digits is a serial number in either mode, shown and typed as one.
        QTest::newRow("serial number in TCP/IP mode") << QByteArray("[Comm]\r\nMode=1\r\n[Profile]\r\nSerial No=77343338\r\n")
                                                      << QStringLiteral("77343338") << true << QStringLiteral("12345678") << 12345678;
        QTest::newRow("address typed in RS-232 mode") << QByteArray("[Comm]\r\nMode=0\r\n") << QStringLiteral("1234") << false
                                                      << QStringLiteral("10.0.0.25") << 167772185;
    }

    void commDialogShowsAndStoresTheLink()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, shownSerialNo);
        QFETCH(bool, tcpIp);
        QFETCH(QString, typed);
        QFETCH(int, storedSerialNo);
        setSettings(before);

        TCommDlg dialog(FSettings);
        dialog.load({ "/dev/ttyUSB7" });
        auto* serialNo = child<QLineEdit>(&dialog, "edtSerialNo");
        auto* port = child<QComboBox>(&dialog, "cbPort");
        auto* baudRate = child<QComboBox>(&dialog, "cbBaudRate");
        QCOMPARE(serialNo->text(), shownSerialNo);
        QCOMPARE(child<QRadioButton>(&dialog, "rbTCPIP")->isChecked(), tcpIp);
        QCOMPARE(child<QGroupBox>(&dialog, "GroupBox1")->isEnabled(), !tcpIp);
        QCOMPARE(child<QGroupBox>(&dialog, "GroupBox2")->isEnabled(), !tcpIp);
        // The list has six entries; the extra system device is added as COM5 at index 5, with its
        // path in brackets.
        QCOMPARE(port->count(), 6);
        QCOMPARE(port->itemText(5), QStringLiteral("COM5 (/dev/ttyUSB7)"));
        // The selection follows the stored Port and BaudRate; the test reads these keys with the
        // defaults 2 and 0.
        QCOMPARE(port->currentIndex(), FSettings->readInteger("Comm", "Port", 2));
        QCOMPARE(baudRate->currentIndex(), FSettings->readInteger("Comm", "BaudRate", 0));

        serialNo->setText(typed);
        port->setCurrentIndex(5);
        baudRate->setCurrentIndex(4);
        // Accepting writes the settings, which are then reread from disk through a separate
        // IniFile rather than through FSettings.
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const IniFile stored(FHome.file("SYSTEM.CFG"));
        QCOMPARE(stored.readInteger("Profile", "Serial No", 0), storedSerialNo);
        QCOMPARE(stored.readInteger("Comm", "Mode", -1), tcpIp ? 1 : 0);
        QCOMPARE(stored.readInteger("Comm", "Port", -1), 5);
        // The device path is stored under COM5 Device, beside the port index.
        QCOMPARE(stored.readString("Comm", "COM5 Device"), QByteArray("/dev/ttyUSB7"));
        QCOMPARE(stored.readInteger("Comm", "BaudRate", -1), 4);
    }

    void switchingToTcpIpDisablesThePortAndSpeed()
    {
        setSettings("[Comm]\r\nMode=0\r\n");
        TCommDlg dialog(FSettings);
        dialog.load({});
        // Toggling the radio buttons enables and disables the port and speed groups straight away,
        // without accept.
        child<QRadioButton>(&dialog, "rbTCPIP")->setChecked(true);
        QVERIFY(!child<QGroupBox>(&dialog, "GroupBox1")->isEnabled());
        child<QRadioButton>(&dialog, "rbRS232")->setChecked(true);
        QVERIFY(child<QGroupBox>(&dialog, "GroupBox1")->isEnabled());
    }

    void connectDialogTakesTheModeFromTheText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<int>("mode");
        QTest::newRow("address") << QStringLiteral("10.0.0.25") << 167772185 << 1;
        QTest::newRow("serial number") << QStringLiteral("12345678") << 12345678 << 0;
        // Nine digits are neither a serial number, which has at most 8 digits, nor an address, so
        // 1234 is stored with RS-232 mode.
        QTest::newRow("nine digits") << QStringLiteral("123456789") << 1234 << 0;
    }

    void connectDialogTakesTheModeFromTheText()
    {
        QFETCH(QString, typed);
        QFETCH(int, serialNo);
        QFETCH(int, mode);
        setSettings("[Comm]\r\nMode=1\r\n[Profile]\r\nSerial No=167772186\r\n");
        TConnectDlg dialog(FSettings);
        dialog.load();
        auto* field = child<QLineEdit>(&dialog, "edtSerialNo");
        // The stored 167772186 is shown in dotted form because Mode=1; 15 characters fit the
        // longest dotted address, 255.255.255.255.
        QCOMPARE(field->text(), QStringLiteral("10.0.0.26"));
        QCOMPARE(field->maxLength(), 15);
        field->setText(typed);
        dialog.accept();
        const IniFile stored(FHome.file("SYSTEM.CFG"));
        QCOMPARE(stored.readInteger("Profile", "Serial No", 0), serialNo);
        QCOMPARE(stored.readInteger("Comm", "Mode", -1), mode);
    }

    void detectPortStartsFromTheStoredSerialNumber_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << QByteArray() << QStringLiteral("77343338");
        QTest::newRow("negative") << QByteArray("-5") << QStringLiteral("77343338");
        QTest::newRow("stored") << QByteArray("1234") << QStringLiteral("1234");
    }

    void detectPortStartsFromTheStoredSerialNumber()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, shown);
        // An empty row writes an empty SYSTEM.CFG, so no Serial No is stored.
        setSettings(stored.isEmpty() ? QByteArray() : "[Profile]\r\nSerial No=" + stored + "\r\n");
        TDetectPortDlg dialog(FSettings);
        dialog.load({});
        QCOMPARE(child<QLineEdit>(&dialog, "edtSerialNo")->text(), shown);
        // Text that is not a number gives 1234, while a number passes through unchanged.
        QCOMPARE(TDetectPortDlg::scaleNumberOf(QStringLiteral("ABC")), 1234);
        QCOMPARE(TDetectPortDlg::scaleNumberOf(QStringLiteral("77343338")), 77343338);
    }

    // COM1..COM4 and the system's other ports are tried in turn; a port that is not there says
    // so. The port where the scale answers (a USB adapter beyond COM4 here) is kept with its device.
    void detectPortReportsEveryPortAndOffersToKeepTheFoundOne()
    {
        if (!PtyPair::available())
            QSKIP("socat is not installed");
        PtyPair line(FHome.path());
        QVERIFY(line.start());
        // COM1 to COM4 point at a file that does not exist, so each of them reports that the port
        // is not present; the single extra device, the pseudo-terminal's PC end, becomes COM5.
        // Retry delay is 1000 ms.
        QByteArray settings = "[Comm]\r\nPort=2\r\nRetry delay=1000\r\n";
        for (int port = 1; port <= 4; ++port)
            settings += "COM" + QByteArray::number(port) + " Device=" + FHome.file("none").toUtf8() + "\r\n";
        setSettings(settings);
        SimProcess scale({ "--serial", line.scaleSide(), "--serial-no", "77343338", "--class", "1024", "--kind", "LB" });
        QVERIFY(scale.start());

        TDetectPortDlg dialog(FSettings);
        dialog.load({ line.pcSide() });
        QCOMPARE(dialog.portCount(), 5);
        QCOMPARE(dialog.portCaption(1), QStringLiteral("COM1 :"));
        QCOMPARE(dialog.portCaption(5), QStringLiteral("COM5 (%1) :").arg(line.pcSide()));
        // The yes answer to the save question is queued before the run, which is why Port=5 and
        // the device path end up stored.
        UserDialogs::queueAnswer(true);
        dialog.startDetect();
        // Detection runs while events keep being processed; QTRY polls for up to 30 s for it to
        // end.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.detecting(), 30000);
        for (int port = 1; port <= 4; ++port)
            QCOMPARE(dialog.resultText(port), QStringLiteral("The port is not present"));
        QCOMPARE(dialog.resultText(5), QStringLiteral("Scale found"));
        QCOMPARE(UserDialogs::takeShown(), QStringList { "found scale,Do you want to Save?" });
        const IniFile stored(FHome.file("SYSTEM.CFG"));
        QCOMPARE(stored.readInteger("Comm", "Port", 0), 5);
        QCOMPARE(stored.readString("Comm", "COM5 Device"), line.pcSide().toUtf8());
        dialog.close();
    }

    void reverseTestEchoesWhatArrives()
    {
        if (!PtyPair::available())
            QSKIP("socat is not installed");
        PtyPair line(FHome.path());
        QVERIFY(line.start());
        setSettings("[Comm]\r\nPort=2\r\nCOM2 Device=" + line.pcSide().toUtf8() + "\r\n");
        TReverseTestDlg dialog(FSettings);
        dialog.show();
        QVERIFY(dialog.portOpen());
        QCOMPARE(dialog.statusText(), QStringLiteral("Waiting..."));

        QSerialPort cable(line.scaleSide());
        QVERIFY(cable.open(QIODevice::ReadWrite));
        QByteArray echoed;
        // A block with NUL and 0xFF bytes checks that the echo passes raw bytes unchanged, not
        // only text.
        for (const QByteArray& block : { QByteArray("ping 1"), QByteArray("\x00\xff\x10", 3) }) {
            echoed.clear();
            cable.write(block);
            // Replies may arrive in pieces, so reads are appended until the whole block is back.
            QTRY_VERIFY_WITH_TIMEOUT((echoed += cable.readAll()).size() >= block.size(), 5000);
            QCOMPARE(echoed, block);
        }
        // Once data has passed through, the status text gains >>> after Waiting....
        QTRY_VERIFY(dialog.statusText().startsWith(QStringLiteral("Waiting...>>>")));
        dialog.close();
        // Closing the dialog also closes its port.
        QVERIFY(!dialog.portOpen());
    }

    void reverseTestSaysWhenThePortCannotBeOpened()
    {
        // The error text names the device path that failed to open.
        setSettings("[Comm]\r\nPort=2\r\nCOM2 Device=" + FHome.file("no-such-tty").toUtf8() + "\r\n");
        TReverseTestDlg dialog(FSettings);
        dialog.show();
        QVERIFY(!dialog.portOpen());
        QVERIFY2(dialog.statusText().contains(QStringLiteral("no-such-tty")), qPrintable(dialog.statusText()));
        dialog.close();
    }
};

QTEST_MAIN(TestLinkDialogs)
#include "tst_linkdialogs.moc"
