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

// Port detection against a simulated scale on a pseudo-terminal that SYSTEM.CFG names as COM2.
// COM1 is a device that does not exist (no answer at once); COM3 and COM4 are never tried.
class TestPortDetector : public QObject
{
    Q_OBJECT
private:
    TempHome FHome;

private slots:
    void initTestCase()
    {
        if (!PtyPair::available())
            QSKIP("socat is not installed");
        FHome.write("SYSTEM.CFG", "[Comm]\r\nCOM1 Device=" + FHome.file("missing-tty").toUtf8() + "\r\nCOM2 Device="
                                      + FHome.file("pc").toUtf8() + "\r\nCOM3 Device=" + FHome.file("missing-tty").toUtf8() + "\r\n");
        LoadSystemSettings(FHome.path());
    }

    void theScaleIsFoundOnTheSecondPort()
    {
        PtyPair line(FHome.path());
        QVERIFY(line.start());
        SimProcess scale({ "--serial", line.scaleSide(), "--serial-no", "77343338", "--class", "1024", "--kind", "LB",
                           "--transcript", FHome.file("transcript.txt") });
        QVERIFY(scale.start());

        PortDetector detector;
        QSignalSpy results(&detector, &PortDetector::portResult);
        QSignalSpy finished(&detector, &PortDetector::finished);
        QVERIFY(detector.start(1234, 200, 0));
        QVERIFY(!detector.start(1234, 200, 0));
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toInt(), 2);
        QCOMPARE(results.size(), 2);
        QCOMPARE(results[0], (QList<QVariant> { 1, false }));
        QCOMPARE(results[1], (QList<QVariant> { 2, true }));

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
        // Nothing answers on COM2: the speed search would wait ten times 2 s there.
        PortDetector detector;
        QSignalSpy finished(&detector, &PortDetector::finished);
        QSignalSpy testing(&detector, &PortDetector::portTesting);
        QVERIFY(detector.start(1234, 2000, 0));
        QTRY_COMPARE_WITH_TIMEOUT(testing.size(), 2, 5000);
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
