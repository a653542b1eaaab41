#include "PtyPair.h"
#include "SimProcess.h"
#include "SimRecords.h"
#include "TempHome.h"

#include "config/IniFile.h"
#include "config/SystemSettings.h"
#include "diagnostics/PortDetector.h"

#include <QTest>

namespace {

// What the detector tells, taken on the test's thread through its event loop (the detector
// signals from a thread of its own).
struct DetectorSignals {
    DetectorSignals(PortDetector& detector, QObject* context)
    {
        QObject::connect(&detector, &PortDetector::portTesting, context, [this](int port) { testing.append(port); });
        QObject::connect(&detector, &PortDetector::portResult, context, [this](int port, bool found) { results.append({ port, found }); });
        QObject::connect(&detector, &PortDetector::finished, context, [this](int port) { finished.append(port); });
    }
    QList<int> testing;
    QList<QPair<int, bool>> results;
    QList<int> finished;
};

} // namespace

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
        DetectorSignals seen(detector, this);
        QVERIFY(detector.start(1234, 200, 0));
        QVERIFY(!detector.start(1234, 200, 0));
        QTRY_COMPARE_WITH_TIMEOUT(seen.finished, QList<int> { 2 }, 20000);
        QCOMPARE(seen.results, (QList<QPair<int, bool>> { { 1, false }, { 2, true } }));

        QVERIFY(scale.stop() == 0);
        // The connect carried scale number 1234, least significant pair first.
        const QList<QByteArray> transcript = transcriptLines(FHome.file("transcript.txt"));
        QVERIFY(!transcript.isEmpty());
        QVERIFY(transcript.first().startsWith("0e 00001 34120000"));
    }

    void stopEndsASearchAtOnce()
    {
        PtyPair line(FHome.path());
        QVERIFY(line.start());
        // Nothing answers on COM2, and each reply is waited for a minute: a search that waited
        // there instead of ending its wait at the stop would not end in time.
        PortDetector detector;
        DetectorSignals seen(detector, this);
        QVERIFY(detector.start(1234, 60000, 0));
        QTRY_COMPARE_WITH_TIMEOUT(seen.testing.size(), 2, 10000);
        detector.stop();
        QTRY_COMPARE_WITH_TIMEOUT(seen.finished, QList<int> { 0 }, 30000);
        // COM2 was left without a result and COM3 was never tried.
        QCOMPARE(seen.testing, (QList<int> { 1, 2 }));
        QCOMPARE(seen.results, (QList<QPair<int, bool>> { { 1, false } }));
    }
};

QTEST_GUILESS_MAIN(TestPortDetector)
#include "tst_portdetector.moc"
