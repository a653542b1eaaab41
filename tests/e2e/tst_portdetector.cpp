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
        QObject::connect(&detector, &PortDetector::portResult, context, [this](int port, PortDetector::Outcome outcome, const QString& reason) {
            results.append({ port, outcome });
            reasons.append(reason);
        });
        QObject::connect(&detector, &PortDetector::finished, context, [this](int port) { finished.append(port); });
    }
    QList<int> testing;
    QList<QPair<int, PortDetector::Outcome>> results;
    QStringList reasons;
    QList<int> finished;
};

} // namespace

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
        DetectorSignals seen(detector, this);
        const QList<SerialPortChoice> tried = ports(line.pcSide());
        QCOMPARE(tried.size(), 5);
        QCOMPARE(tried.last().Device, line.pcSide());
        QVERIFY(detector.start(tried, 1234, 200, 0));
        QVERIFY(!detector.start(tried, 1234, 200, 0));
        QTRY_COMPARE_WITH_TIMEOUT(seen.finished, QList<int> { 5 }, 20000);
        using Outcome = PortDetector::Outcome;
        const QList<QPair<int, Outcome>> expected { { 1, Outcome::NotPresent }, { 2, Outcome::CannotOpen }, { 3, Outcome::NotPresent },
                                                    { 4, Outcome::NotPresent }, { 5, Outcome::Found } };
        QCOMPARE(seen.results, expected);
        QVERIFY2(seen.reasons[1].contains(QStringLiteral("not-a-tty")), qPrintable(seen.reasons[1]));

        QVERIFY(scale.stop() == 0);
        // The connect carried scale number 1234, least significant pair first.
        QVERIFY(transcriptLines(FHome.file("transcript.txt")).value(0).startsWith("0e 00001 34120000"));
    }

    void stopEndsASearchAtOnce()
    {
        PtyPair line(FHome.path());
        QVERIFY(line.start());
        // Nothing answers on the adapter, and each reply is waited for a minute: a search that
        // waited there instead of ending its wait at the stop would not end in time.
        PortDetector detector;
        DetectorSignals seen(detector, this);
        QVERIFY(detector.start(ports(line.pcSide()), 1234, 60000, 0));
        QTRY_COMPARE_WITH_TIMEOUT(seen.testing.size(), 5, 10000);
        detector.stop();
        QTRY_COMPARE_WITH_TIMEOUT(seen.finished, QList<int> { 0 }, 30000);
        // The adapter was left without a result.
        QCOMPARE(seen.results.size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestPortDetector)
#include "tst_portdetector.moc"
