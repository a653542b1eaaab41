#include "PtyPair.h"
#include "SimProcess.h"
#include "TempHome.h"

#include "config/IniFile.h"
#include "config/SystemSettings.h"
#include "diagnostics/PortDetector.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

// Port detection against a simulated scale on a pseudo-terminal beyond COM1..COM4, where a USB
// adapter would be: COM1, COM3 and COM4 name devices that do not exist (not present, no try),
// COM2 a plain file that is no serial port (it cannot be opened, and says why).
class TestPortDetector : public QObject
{
    Q_OBJECT
private:
    TempHome FHome;

    QList<SerialPortChoice> ports(const QString& adapter) const
    {
        return PortDetector::portsToTry(systemSettings().SettingsFile.get(), { adapter });
    }

private slots:
    void initTestCase()
    {
        if (!PtyPair::available())
            QSKIP("socat is not installed");
        FHome.write("not-a-tty", "plain file");
        FHome.write("SYSTEM.CFG", "[Comm]\r\nCOM1 Device=" + FHome.file("missing-tty").toUtf8() + "\r\nCOM2 Device="
                                      + FHome.file("not-a-tty").toUtf8() + "\r\nCOM3 Device=" + FHome.file("missing-tty").toUtf8()
                                      + "\r\nCOM4 Device=" + FHome.file("missing-tty").toUtf8() + "\r\n");
        LoadSystemSettings(FHome.path());
    }

    void everyPortSaysWhatItIsAndTheScaleIsFoundOnTheAdapter()
    {
        PtyPair line(FHome.path());
        QVERIFY(line.start());
        SimProcess scale({ "--serial", line.scaleSide(), "--serial-no", "77343338", "--class", "1024", "--kind", "LB",
                           "--transcript", FHome.file("transcript.txt") });
        QVERIFY(scale.start());

        PortDetector detector;
        QSignalSpy results(&detector, &PortDetector::portResult);
        QSignalSpy finished(&detector, &PortDetector::finished);
        const QList<SerialPortChoice> tried = ports(line.pcSide());
        QCOMPARE(tried.size(), 5);
        QCOMPARE(tried.last().Device, line.pcSide());
        QVERIFY(detector.start(tried, 1234, 200, 0));
        QVERIFY(!detector.start(tried, 1234, 200, 0));
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toInt(), 5);
        using Outcome = PortDetector::Outcome;
        const QList<QPair<int, Outcome>> expected { { 1, Outcome::NotPresent }, { 2, Outcome::CannotOpen }, { 3, Outcome::NotPresent },
                                                    { 4, Outcome::NotPresent }, { 5, Outcome::Found } };
        QCOMPARE(results.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(results[i].at(0).toInt(), expected[i].first);
            QCOMPARE(results[i].at(1).value<Outcome>(), expected[i].second);
        }
        QVERIFY2(results[1].at(2).toString().contains(QStringLiteral("not-a-tty")), qPrintable(results[1].at(2).toString()));

        QVERIFY(scale.stop() == 0);
        QFile transcript(FHome.file("transcript.txt"));
        QVERIFY(transcript.open(QIODevice::ReadOnly));
        // The connect carried scale number 1234, least significant pair first.
        QVERIFY(transcript.readLine().startsWith("0e 00001 34120000"));
    }

    void stopEndsASearchAtOnce()
    {
        PtyPair line(FHome.path());
        QVERIFY(line.start());
        // Nothing answers on the adapter: the speed search would wait ten times 2 s there.
        PortDetector detector;
        QSignalSpy finished(&detector, &PortDetector::finished);
        QSignalSpy testing(&detector, &PortDetector::portTesting);
        QVERIFY(detector.start(ports(line.pcSide()), 1234, 2000, 0));
        QTRY_COMPARE_WITH_TIMEOUT(testing.size(), 5, 5000);
        QElapsedTimer clock;
        clock.start();
        detector.stop();
        QVERIFY(finished.wait(5000));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(finished.first().first().toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPortDetector)
#include "tst_portdetector.moc"
