/*
 * Runs the configured external program through RunExternalProgram and checks both its return value
 * and the status lines it reports. Each case writes small shell scripts into a fresh TempHome and
 * collects status through Lines, so the test sees exactly the lines the call adds. The data-driven
 * cases cover which slot runs, a switched-off or blank program, and a non-zero exit. The second
 * test covers a start failure, a crash, and a stop request from another thread, including the end
 * of a process the program itself started. The scripts need /bin/sh, and the last check reads
 * /proc.
 */
#include "app/LangFormat.h"
#include "config/LanguageTable.h"
#include "exchange/RunExternalProgram.h"
#include "status/StatusSink.h"
#include "workflow/StopToken.h"

#include "TempHome.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>

#include <thread>

namespace {

// Status sink that keeps every AddLine text in order and ignores counts. One instance is reused
// across several calls, so checks there read the last line.
struct Lines : StatusLines {
    QStringList lines;
    void AddLine(const QString& line) override { lines.append(line); }
    void ShowCount(const QString&, int, int) override {}
};

// Prepends a /bin/sh shebang and sets the permissions to owner read, write and execute only, so
// the script path can be run directly as the program.
void writeScript(const TempHome& home, const QString& name, const QByteArray& body)
{
    home.write(name, "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(home.file(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

ExchangeSettings withPrograms(const QByteArray& app1, const QByteArray& app2, bool start = true)
{
    ExchangeSettings settings;
    settings.StartExternalProgram = start;
    settings.App1 = app1;
    settings.App2 = app2;
    return settings;
}

} // namespace

class TestRunExternalProgram : public QObject
{
    Q_OBJECT

private slots:
    void runsAndWaits_data();
    void runsAndWaits();
    void stopEndsTheWaitAndTheProgram();
};

void TestRunExternalProgram::runsAndWaits_data()
{
    QTest::addColumn<ExchangeSettings>("settings");
    QTest::addColumn<ExternalProgramSlot>("slot");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("made"); // the file the program leaves in its folder, when it ran
    QTest::addColumn<QStringList>("lines");

    const QString app1 = QStringLiteral("tools/make.sh first");
    QTest::newRow("App1, run in its own folder with its argument")
        << withPrograms("tools/make.sh first", "tools/make.sh second") << ExternalProgramSlot::App1 << true
        << QStringLiteral("tools/first.txt") << QStringList { GetLangText("sExecute") + app1 };
    QTest::newRow("App2") << withPrograms("tools/make.sh first", "tools/make.sh second") << ExternalProgramSlot::App2 << true
                          << QStringLiteral("tools/second.txt")
                          << QStringList { GetLangText("sExecute") + QStringLiteral("tools/make.sh second") };
    // With StartExternalProgram off, nothing runs, yet the call still reports success and adds no
    // line.
    QTest::newRow("Start off") << withPrograms("tools/make.sh first", {}, false) << ExternalProgramSlot::App1 << true << QString()
                               << QStringList {};
    // A command of only spaces counts as no program: the call succeeds and adds no line.
    QTest::newRow("no program") << withPrograms("tools/make.sh first", "  ") << ExternalProgramSlot::App2 << true << QString()
                                << QStringList {};
    // A non-zero exit is reported as a line but does not fail the call, so the result stays true.
    QTest::newRow("exit code shown") << withPrograms("tools/fail.sh", {}) << ExternalProgramSlot::App1 << true << QString()
                                     << QStringList { GetLangText("sExecute") + QStringLiteral("tools/fail.sh"),
                                                      LangFormat("sProgramExitCode", { QStringLiteral("tools/fail.sh"), QStringLiteral("3") }) };
}

void TestRunExternalProgram::runsAndWaits()
{
    QFETCH(ExchangeSettings, settings);
    QFETCH(ExternalProgramSlot, slot);
    QFETCH(bool, result);
    QFETCH(QString, made);
    QFETCH(QStringList, lines);
    TempHome home;
    // The file appears only after a pause: a caller that did not wait would not see it.
    writeScript(home, QStringLiteral("tools/make.sh"), "sleep 0.3\necho made > \"$1.txt\"");
    writeScript(home, QStringLiteral("tools/fail.sh"), "exit 3");
    Lines status;
    QCOMPARE(RunExternalProgram(settings, slot, home.path(), status), result);
    QCOMPARE(status.lines, lines);
    // Without an expected output file, the tools folder must still hold just the two scripts,
    // which shows that nothing ran.
    if (!made.isEmpty())
        QCOMPARE(home.read(made), QByteArray("made\n"));
    else
        QCOMPARE(QDir(home.file(QStringLiteral("tools"))).entryList(QDir::Files).size(), 2);
}

void TestRunExternalProgram::stopEndsTheWaitAndTheProgram()
{
    TempHome home;
    // Backgrounds a long sleep, records its pid in "started" and waits for it, so the script lives
    // on unless the stop also ends its child.
    writeScript(home, QStringLiteral("long.sh"), "sleep 600 &\necho $! > started\nwait");
    writeScript(home, QStringLiteral("crash.sh"), "kill -SEGV $$");
    Lines status;

    // A program that cannot start, and one that crashes, stop the workflow.
    QVERIFY(!RunExternalProgram(withPrograms("no-such-program-here", {}), ExternalProgramSlot::App1, home.path(), status));
    QVERIFY(status.lines.last().startsWith(GetLangText("sExecuteError") + QStringLiteral("no-such-program-here")));
    // The script sends SIGSEGV to its own shell, so it ends by a signal rather than by an exit
    // code.
    QVERIFY(!RunExternalProgram(withPrograms("./crash.sh", {}), ExternalProgramSlot::App1, home.path(), status));
    QVERIFY(status.lines.last().startsWith(GetLangText("sExecuteError") + QStringLiteral("./crash.sh")));

    StopToken stop;
    // Polls every 10 ms until the script has written its pid, so that the stop is requested while
    // the program is surely running.
    std::thread stopper([&] {
        while (!QFile::exists(home.file(QStringLiteral("started"))))
            QThread::msleep(10);
        stop.request();
    });
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!RunExternalProgram(withPrograms("./long.sh", {}), ExternalProgramSlot::App1, home.path(), status, &stop));
    stopper.join();
    // 300 seconds is half the sleep, so passing shows the call returned on the stop rather than
    // waiting for the child.
    QVERIFY(timer.elapsed() < 300000);
    // The program's own child is ended with it.
    const QByteArray pid = home.read(QStringLiteral("started")).trimmed();
    QVERIFY(!pid.isEmpty());
    const auto ended = [&] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
        // The child counts as ended when its /proc entry is gone or its state field shows Z, a
        // zombie not yet reaped; QTRY_VERIFY retries this until the Qt test timeout.
        return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
    };
    QTRY_VERIFY(ended());
}

QTEST_GUILESS_MAIN(TestRunExternalProgram)
#include "tst_runexternalprogram.moc"
