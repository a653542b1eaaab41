/*
 * Replays two workflows with one session against three UDP simulators, one serial simulator on a
 * socat pty and a socket that never answers. initTestCase builds all shared state once: the pty,
 * SYSTEM.CFG, the PLU, message and label files, the six-row list snapshot and the silent socket.
 * Each test starts the simulators with transcripts, runs its workflow on a RunnerHarness whose
 * runner and status clocks return Moment, and stops the simulators. It then hands the status text,
 * the report or day log, and each transcript to matchesGolden. cleanup stops any simulators a
 * failed test left running.
 */
#include "PtyPair.h"
#include "RunnerHarness.h"
#include "ScaleListLine.h"
#include "SimProcess.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include "config/SystemSettings.h"
#include "config/TConfig.h"
#include "images/ImageSettings.h"
#include "scalelist/ScaleListDocument.h"
#include "scalelist/ScaleListModel.h"
#include "scalelist/TMachineList.h"
#include "status/DayLog.h"
#include "transfer/DownloadWorkflow.h"
#include "workflow/NetworkTestWorkflow.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <memory>
#include <vector>

// A run with one session visits the scales one after another exactly as the program always has:
// the status text, the day's log, the network test report and every scale's transcript are
// compared byte for byte with copies kept in tests/data/golden. The list mixes IP scales of
// three classes, a scale on the serial line, a row without an address and an address where
// nothing answers; the clock stands still, so the texts and the connect packets do not change
// from one run to the next.
//
// TESSRA_WRITE_GOLDEN=1 writes the copies anew instead of comparing (only after a change that
// is meant to alter what a run does).
namespace {

// Both the runner's and the status clock return this instant, so the dates in the texts and in the
// connect packets stay the same on every run.
const QDateTime Moment(QDate(2026, 3, 4), QTime(5, 6, 7));

QString goldenPath(const QString& name)
{
    // TESSRA_TEST_DATA_DIR is a string literal joined at compile time with "/golden/".
    return QStringLiteral(TESSRA_TEST_DATA_DIR "/golden/") + name;
}

// Compares bytes with the kept copy (or writes the copy when asked to).
bool matchesGolden(const QString& name, const QByteArray& actual)
{
    // In writing mode the result is only whether the copy was written, so the test passes without
    // comparing anything.
    if (qEnvironmentVariableIsSet("TESSRA_WRITE_GOLDEN")) {
        QDir().mkpath(QFileInfo(goldenPath(name)).path());
        return writeFile(goldenPath(name), actual);
    }
    const QByteArray expected = readFile(goldenPath(name));
    if (expected == actual)
        return true;
    // On a mismatch the run's bytes go to the temp directory as tessra-actual-<name>, ready to
    // diff against the golden copy.
    const QString kept = QDir::temp().filePath(QStringLiteral("tessra-actual-") + name);
    writeFile(kept, actual);
    qWarning("%s differs from its golden copy; the run's bytes are in %s", qPrintable(name), qPrintable(kept));
    return false;
}

// A 296-byte zeroed header with the width in byte 2 and the height in byte 4, then width/8*height
// bytes of 0x55. For 64 by 40 that is 320 bytes, 616 in all; for 96 by 24 it is 288, 584 in all.
// Each size is stored as a single byte.
QByteArray labelFile(int width, int height)
{
    QByteArray bytes(296, '\0');
    bytes[2] = char(width);
    bytes[4] = char(height);
    return bytes + QByteArray(width / 8 * height, '\x55');
}

// Line i holds code i, the name and i, code 1000+i and price 100+i, with tabs between fields and
// CRLF at the end; 12 lines for fruit and 40 for meat.
QByteArray txpFile(int count, const QByteArray& name)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += QByteArray::number(i) + "\t" + name + " " + QByteArray::number(i) + "\t" + QByteArray::number(i) + "\t"
            + QByteArray::number(1000 + i) + "\t7\t" + QByteArray::number(100 + i) + "\t4\t21\t0\t0\t0\t0\t0\t0\t0\t0\t64\t0\t0\r\n";
    return text;
}

struct Scale {
    const char* address;
    QStringList arguments; // the simulator's class and kind
};

} // namespace

class TestOneSessionRuns : public QObject
{
    Q_OBJECT
    QTemporaryDir FHome;
    // The pty lives for the whole test case, because SYSTEM.CFG names its PC side as the COM3
    // device.
    std::unique_ptr<PtyPair> FPty;
    std::vector<std::unique_ptr<SimProcess>> FScales;
    // Bound for the whole test case, so packets to row 5's address land here and get no answer.
    std::unique_ptr<QUdpSocket> FSilent;
    ScaleListSnapshot FList;

    QString transcript(const QString& name) const { return FHome.filePath(QStringLiteral("sim/") + name + QStringLiteral(".log")); }

    bool startScales()
    {
        QDir(FHome.path()).mkpath(QStringLiteral("sim"));
        // Three IP simulators of different class and kind, each with serial number 7.
        const Scale ip[] = {
            { "127.0.50.2", { QStringLiteral("--class"), QStringLiteral("1024"), QStringLiteral("--kind"), QStringLiteral("LB") } },
            { "127.0.50.3", { QStringLiteral("--class"), QStringLiteral("5120"), QStringLiteral("--kind"), QStringLiteral("LB") } },
            { "127.0.50.4", { QStringLiteral("--class"), QStringLiteral("nolimit"), QStringLiteral("--kind"), QStringLiteral("LP") } },
        };
        for (const Scale& scale : ip) {
            FScales.push_back(std::make_unique<SimProcess>(QStringList { QStringLiteral("--udp"), QLatin1String(scale.address) + QStringLiteral(":5001"),
                                                                         QStringLiteral("--serial-no"), QStringLiteral("7"), QStringLiteral("--transcript"),
                                                                         transcript(QLatin1String(scale.address)) }
                                                           + scale.arguments));
        }
        // The serial simulator's number 30001 is the address in row 2 of the list.
        FScales.push_back(std::make_unique<SimProcess>(QStringList { QStringLiteral("--serial"), FPty->scaleSide(), QStringLiteral("--serial-no"),
                                                                     QStringLiteral("30001"), QStringLiteral("--class"), QStringLiteral("5120"),
                                                                     QStringLiteral("--kind"), QStringLiteral("LB"), QStringLiteral("--transcript"),
                                                                     transcript(QStringLiteral("serial")) }));
        for (const auto& scale : FScales) {
            // Simulators started before a failing one stay in FScales, so cleanup's stopScales
            // still stops them.
            if (!scale->start())
                return false;
        }
        return true;
    }

    bool stopScales()
    {
        bool ok = true;
        for (const auto& scale : FScales)
            ok = scale->stop() == 0 && ok;
        // Clearing makes the call from cleanup a no-op after a test has already stopped the
        // scales.
        FScales.clear();
        return ok;
    }

    // Runs the workflow on a runner whose clocks stand still; true when it finished.
    bool run(RunnerHarness& r, std::shared_ptr<Workflow> workflow)
    {
        r.runner.setClock([] { return Moment; });
        r.status.setClock([] { return Moment; });
        // The status writer's work directory is the home with a trailing slash.
        r.status.setWorkDirectory([this] { return FHome.path() + QLatin1Char('/'); });
        QSignalSpy finished(&r.runner, &WorkflowRunner::finished);
        // If start fails, the && skips the wait and the result is false at once; otherwise the run
        // gets two minutes to finish.
        return r.runner.start(std::move(workflow)) && finished.wait(120000);
    }

    bool sameTranscripts(const QString& prefix)
    {
        bool same = true;
        for (const QString& name : { QStringLiteral("127.0.50.2"), QStringLiteral("127.0.50.3"), QStringLiteral("127.0.50.4"), QStringLiteral("serial") })
            same = matchesGolden(prefix + QStringLiteral("-transcript-") + name + QStringLiteral(".txt"), readFile(transcript(name))) && same;
        return same;
    }

private slots:
    void initTestCase()
    {
        // Skipping in initTestCase skips every test of the class.
        if (!PtyPair::available())
            QSKIP("socat is not installed (scripts/install-deps installs it)");
        FPty = std::make_unique<PtyPair>(FHome.path());
        QVERIFY(FPty->start());
        // A reply time-out long enough that a busy machine never makes the program repeat a packet
        // to a scale that answers: the transcripts must not depend on the machine's load.
        QVERIFY(writeFile(FHome.filePath(QStringLiteral("SYSTEM.CFG")),
                          "[Comm]\r\nRetry delay=1000\r\nParallel sessions=1\r\nPort=3\r\nBaudRate=4\r\nCOM3 Device=" + FPty->pcSide().toUtf8()
                              + "\r\n[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\nlngstr=_en\r\n"));
        // Settings are loaded from this home before the list is opened, so the document and the
        // runs read this SYSTEM.CFG.
        LoadSystemSettings(FHome.path());
        GetConfig();

        QVERIFY(writeFile(FHome.filePath(QStringLiteral("fruit.TXP")), txpFile(12, "Fruit")));
        QVERIFY(writeFile(FHome.filePath(QStringLiteral("fruit.MSG")), "Fresh\r\nSweet\r\n"));
        QVERIFY(writeFile(FHome.filePath(QStringLiteral("meat.TXP")), txpFile(40, "Meat")));
        QVERIFY(writeFile(FHome.filePath(QStringLiteral("d0.SCR")), labelFile(64, 40)));
        QVERIFY(writeFile(FHome.filePath(QStringLiteral("d1.SCR")), labelFile(96, 24)));
        const QString listPath = FHome.filePath(QStringLiteral("shop.L32"));
        // Rows: 1 is a class-1024 IP scale with d0 and fruit; 2 is the serial scale with d1 and
        // meat; 3 has no address; 4 is the class-nolimit scale with no files; 5 is the silent
        // address; 6 is a class-5120 IP scale with both labels and fruit.
        QVERIFY(writeFile(listPath,
                          scaleListLine(1, { .department = "Fruit", .selectionMark = "Y", .labelScale = "LS-1", .address = "127.0.50.2",
                                             .labelD0 = "d0.SCR", .pluFile = "fruit.TXP" })
                              + scaleListLine(2, { .department = "Meat", .selectionMark = "Y", .labelScale = "LS-2", .address = "30001",
                                                   .labelD1 = "d1.SCR", .pluFile = "meat.TXP" })
                              + scaleListLine(3, { .department = "Empty", .selectionMark = "Y", .labelScale = "LS-3" })
                              + scaleListLine(4, { .department = "Deli", .selectionMark = "Y", .labelScale = "LS-4", .address = "127.0.50.4" })
                              + scaleListLine(5, { .department = "Fish", .selectionMark = "Y", .labelScale = "LS-5", .address = "127.0.50.5" })
                              + scaleListLine(6, { .department = "Bakery", .selectionMark = "Y", .labelScale = "LS-6", .address = "127.0.50.3",
                                                   .labelD0 = "d0.SCR", .labelD1 = "d1.SCR", .pluFile = "fruit.TXP" })));
        ScaleListModel model;
        TMachineList machines;
        machines.setProgramDirectory(FHome.path() + QLatin1Char('/'));
        ScaleListDocument document(model, machines, systemSettings().SettingsFile);
        QVERIFY(document.Open(listPath));
        // Both tests run on this one snapshot of the opened list.
        FList = document.snapshot();
        // Nothing answers at the fifth row's address.
        FSilent = std::make_unique<QUdpSocket>();
        QVERIFY(FSilent->bind(QHostAddress(QStringLiteral("127.0.50.5")), 5001));
    }

    void cleanup() { stopScales(); }

    void networkTest()
    {
        QVERIFY(startScales());
        RunnerHarness r;
        auto workflow = std::make_shared<NetworkTestWorkflow>(FList, FHome.path());
        QVERIFY(run(r, workflow));
        QVERIFY(stopScales());
        // The report takes the list file's base name, shop, with the .Tst extension.
        QCOMPARE(workflow->reportPath(), FHome.filePath(QStringLiteral("shop.Tst")));
        QVERIFY(matchesGolden(QStringLiteral("networktest-status.txt"), r.status.fileText().toUtf8()));
        QVERIFY(matchesGolden(QStringLiteral("networktest-report.tst"), readFile(workflow->reportPath())));
        QVERIFY(sameTranscripts(QStringLiteral("networktest")));
    }

    void download()
    {
        // Transcripts left by networkTest are removed before the scales start, so each one
        // compared comes from this run alone.
        for (const char* stale : { "sim/127.0.50.2.log", "sim/127.0.50.3.log", "sim/127.0.50.4.log", "sim/serial.log" })
            QFile::remove(FHome.filePath(QLatin1String(stale)));
        QVERIFY(startScales());
        DownloadChoice choice;
        // PLUs and both labels are chosen, so rows 1, 2 and 6 each receive files.
        choice.plu = true;
        choice.labelD0 = true;
        choice.labelD1 = true;
        RunnerHarness r;
        QVERIFY(run(r, std::make_shared<DownloadWorkflow>(FList, choice, ImageSettings::fromProcess())));
        QVERIFY(stopScales());
        QVERIFY(matchesGolden(QStringLiteral("download-status.txt"), r.status.fileText().toUtf8()));
        // The day log is found from the home and the date of Moment.
        QVERIFY(matchesGolden(QStringLiteral("download-daylog.txt"), readFile(DayLog::fileName(FHome.path(), Moment.date()))));
        QVERIFY(sameTranscripts(QStringLiteral("download")));
    }
};

QTEST_GUILESS_MAIN(TestOneSessionRuns)
#include "tst_onesessionruns.moc"
