/*
 * Checks that a trace-code run started on a WorkflowRunner backs off when another program already
 * holds the home folder's lock. Each data row gives a report mode and the messages expected for
 * it. The test body makes a temporary home with a ParamCfg.dat, takes the lock with QLockFile, and
 * points the runner's settings source at that home. It then starts a TraceCodeRun, waits for the
 * runner's finished signal, and checks the reported result, the messages shown and the status
 * lines.
 */
#include "RunnerHarness.h"
#include "TempHome.h"

#include "config/LanguageTable.h"
#include "images/ImageSettings.h"
#include "tracecode/TraceCodeRun.h"
#include "workflow/HomeLock.h"
#include "workflow/RunSettings.h"

#include <QLockFile>
#include <QSignalSpy>
#include <QTest>

// A trace-code tick on the runner while another program's run holds the program folder: the
// desktop program's tick gives way without a message, tessra-cli's says the system is busy.
class TestTraceCodeRun : public QObject
{
    Q_OBJECT
private slots:
    // With FailuresOnly no message is expected; with Everything the busy text is expected, looked
    // up through the language table by WorkflowRunner's key.
    void givesWayToAnotherProgramsRun_data()
    {
        QTest::addColumn<TraceCodeRun::Report>("report");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("desktop tick") << TraceCodeRun::Report::FailuresOnly << QStringList();
        QTest::newRow("tessra-cli") << TraceCodeRun::Report::Everything << QStringList { GetLangText(WorkflowRunner::BusyMessageKey) };
    }
    void givesWayToAnotherProgramsRun()
    {
        QFETCH(TraceCodeRun::Report, report);
        QFETCH(QStringList, messages);
        TempHome home;
        // TraceCodeDir=. makes the trace-code folder the home itself, so the run would have a
        // folder to work in if it went ahead.
        home.write(QStringLiteral("ParamCfg.dat"), "[set]\r\nTraceCodeDir=.\r\n");
        QLockFile other(home.file(QLatin1String(HomeLock::FileName)));
        QVERIFY(other.tryLock());
        // HomeLock failing here shows that QLockFile and HomeLock address the same file, so the
        // run meets a folder that is really taken.
        QVERIFY(!HomeLock(home.path()).tryLock());

        RunnerHarness harness;
        // The lambda captures home by reference; that holds because the test waits for finished
        // before home goes out of scope.
        harness.runner.setSettingsSource([&] {
            RunSettings settings;
            settings.programFolder = home.path();
            settings.workDirectory = home.path();
            return settings;
        });
        // The spy is made before start so a finished signal emitted straight away is still
        // recorded.
        QSignalSpy finished(&harness.runner, &WorkflowRunner::finished);
        QVERIFY(harness.runner.start(std::make_shared<TraceCodeRun>(ScaleListSnapshot(), ImageSettings(), report)));
        QVERIFY(finished.wait());
        // The second argument of finished is false: the run did not report success.
        QCOMPARE(finished.first().at(1).toBool(), false);
        QCOMPARE(harness.interaction.messages, messages);
        // No status lines means the run gave way before writing anything to the status.
        QVERIFY(harness.status.Lines().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTraceCodeRun)
#include "tst_tracecoderun.moc"
