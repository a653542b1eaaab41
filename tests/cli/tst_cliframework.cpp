#include "CliProcess.h"
#include "TempHome.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>

// What every tessra-cli command gets from the one command framework, run as scripts and cron
// run the program: its own process, a home of its own.
namespace {

// The command names of "tessra-cli --help".
QStringList commandNames(const QString& help)
{
    QStringList names;
    const QString list = help.section(QStringLiteral("commands:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
    for (const QString& line : list.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names.append(line.trimmed().section(QLatin1Char(' '), 0, 0));
    return names;
}

} // namespace

class TestCliFramework : public QObject
{
    Q_OBJECT
private slots:
    // "COMMAND --help" prints that command's usage and exit codes on standard output and exits
    // 0, for every command the program lists, without touching the home folder.
    void everyCommandHasItsHelp()
    {
        TempHome home;
        const CliRun all = runCli(home.path(), { QStringLiteral("--help") });
        QCOMPARE(all.code, 0);
        QVERIFY2(all.out.contains(QStringLiteral("130 stopped by Ctrl+C")), qPrintable(all.out));
        const QStringList names = commandNames(all.out);
        QVERIFY2(names.contains(QStringLiteral("download")) && names.contains(QStringLiteral("init")), qPrintable(names.join(u' ')));
        for (const QString& name : names) {
            const CliRun help = runCli(home.path(), { name, QStringLiteral("--help") });
            QVERIFY2(help.code == 0, qPrintable(name + QStringLiteral(": ") + help.err));
            QVERIFY2(help.out.startsWith(QStringLiteral("usage: tessra-cli [--home DIR] [--quiet] ") + name), qPrintable(help.out));
            QVERIFY2(help.out.contains(QStringLiteral("exit status: 0 ")), qPrintable(name));
            QCOMPARE(help.err, QString());
        }
        QVERIFY(!QFileInfo::exists(home.file(QStringLiteral("SYSTEM.CFG"))));
    }

    // A command line that does not fit the command is refused with exit 2, naming the fault;
    // nothing is printed on standard output.
    void commandLinesThatAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown option") << QStringList { "settings", "--verbose" } << "tessra-cli settings: unknown option \"--verbose\"";
        QTest::newRow("unknown option with a value") << QStringList { "build-plu", "x.TXP", "--clas=5120" } << "unknown option \"--clas\"";
        QTest::newRow("single-dash option") << QStringList { "lfzk-code", "-x" } << "unknown option \"-x\"";
        QTest::newRow("a switch given a value") << QStringList { "download", "--list", "x.L32", "--plu=1" } << "--plu takes no value";
        QTest::newRow("an option without its value") << QStringList { "build-fonts", "--from" } << "--from needs N";
        QTest::newRow("a required option left out") << QStringList { "test-network" } << "--list FILE.L32 is required";
        QTest::newRow("an argument left out") << QStringList { "build-plu" } << "missing FILE";
        QTest::newRow("one argument too many") << QStringList { "lang", "sOK", "sError" } << "unexpected argument \"sError\"";
        QTest::newRow("unknown command") << QStringList { "frobnicate" } << "unknown command \"frobnicate\"";
        QTest::newRow("no command") << QStringList {} << "usage: tessra-cli";
    }
    void commandLinesThatAreRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        TempHome home;
        const CliRun run = runCli(home.path(), arguments);
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(run.out, QString());
    }

    // A --home that is not there is a mistake (a typo would otherwise make an empty home and run
    // on defaults), except for init, which makes it.
    void theHomeMustExistUnlessTheCommandMakesIt()
    {
        QTemporaryDir parent;
        const QString missing = parent.filePath(QStringLiteral("shop"));
        CliRun run = runCli(missing, { QStringLiteral("settings") });
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(QStringLiteral("the home folder ") + missing + QStringLiteral(" does not exist")), qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(missing));

        const QString file = parent.filePath(QStringLiteral("plain"));
        QVERIFY(writeFile(file, "x"));
        run = runCli(file, { QStringLiteral("lang"), QStringLiteral("sOK") });
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(QStringLiteral("is not a folder")), qPrintable(run.err));

        run = runCli(missing, { QStringLiteral("init") });
        QCOMPARE(run.code, 0);
        QVERIFY2(run.out.contains(QStringLiteral("settings: ") + QDir(missing).filePath(QStringLiteral("SYSTEM.CFG"))), qPrintable(run.out));
        QVERIFY(QFileInfo(QDir(missing).filePath(QStringLiteral("SYSTEM.CFG"))).isFile());
        QVERIFY(QFileInfo(QDir(missing).filePath(QStringLiteral("tessra_en.lng"))).isFile());
        QCOMPARE(runCli(missing, { QStringLiteral("settings") }).code, 0);
    }

    // File names given relative are taken in the work folder, wherever the program is started.
    void relativeFileNamesAreTakenInTheWorkFolder()
    {
        TempHome home;
        QVERIFY(QDir().mkpath(home.file(QStringLiteral("shop"))));
        home.write(QStringLiteral("SYSTEM.CFG"), "[TESSRA]\r\nWorkDir=shop\r\n[Language]\r\nCode=ENGLISH\r\n");
        QVERIFY(QFile::copy(QStringLiteral(TESSRA_TEST_DATA_DIR "/images/five.TXP"), home.file(QStringLiteral("shop/five.TXP"))));
        home.write(QStringLiteral("shop/empty.L32"), "Fruit\tY\r\n");

        CliRun run = runCli(home.path(), { QStringLiteral("build-plu"), QStringLiteral("five.TXP") });
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY(QFileInfo::exists(home.file(QStringLiteral("shop/five.PLU"))));
        QVERIFY(QFileInfo::exists(home.file(QStringLiteral("PLU.USR"))));

        run = runCli(home.path(), { QStringLiteral("test-network"), QStringLiteral("--list=empty.L32") });
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(home.file(QStringLiteral("shop/empty.L32")) + QStringLiteral(" holds no scale address")), qPrintable(run.err));
    }

    // Files that cannot be read end the command at once with a message naming them: a pipe
    // nobody writes would block a plain open for good, /dev/zero would fill the memory. The
    // bounded wait of the run is the proof that nothing hangs.
    void unreadableInputsEndAtOnce_data()
    {
        QTest::addColumn<QString>("name"); // the file put in the home folder
        QTest::addColumn<QString>("kind"); // "fifo", "zero" or "folder"
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("SYSTEM.CFG a pipe") << "SYSTEM.CFG" << "fifo" << QStringList { "settings" } << 0
                                           << "warning: The settings file";
        QTest::newRow("SYSTEM.CFG /dev/zero") << "SYSTEM.CFG" << "zero" << QStringList { "settings" } << 0 << "a device";
        QTest::newRow("scale list a pipe") << "shop.L32" << "fifo" << QStringList { "download", "--list", "shop.L32", "--plu" } << 2
                                           << "shop.L32: Cannot open the scale list file (Not a regular file: a pipe)";
        QTest::newRow("scale list a folder") << "shop.L32" << "folder" << QStringList { "test-network", "--list", "shop.L32" } << 2
                                             << "Not a regular file: a folder";
        QTest::newRow("PLU file a pipe") << "shop.TXP" << "fifo" << QStringList { "build-plu", "shop.TXP" } << 2
                                         << "shop.TXP: Not a regular file: a pipe";
        QTest::newRow("label file /dev/zero") << "shop.SCR" << "zero" << QStringList { "build-label", "shop.SCR", "--slot", "6" } << 2
                                              << "shop.SCR: Not a regular file: a device";
        QTest::newRow("function block a pipe") << "block.bin" << "fifo" << QStringList { "read-function", "block.bin" } << 2
                                               << "block.bin: Not a regular file: a pipe";
    }
    void unreadableInputsEndAtOnce()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);
        TempHome home;
        const QString path = home.file(name);
        if (kind == QLatin1String("fifo"))
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("zero"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else
            QVERIFY(QDir().mkpath(path));
        const CliRun run = runCli(home.path(), arguments, 30000);
        QVERIFY2(run.code == code, qPrintable(QStringLiteral("%1: %2").arg(run.code).arg(run.err)));
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // SYSTEM.CFG that cannot be read is never written: the pipe or the link stays.
        QVERIFY(!QFileInfo(path).isFile());
    }

    // settings --set changes one key as the program writes keys: the value in place, every other
    // line, comment and order kept; a key not there goes at the end of its section.
    void settingsSetChangesOneKey()
    {
        TempHome home;
        home.write(QStringLiteral("SYSTEM.CFG"), "; shop settings\r\n[Comm]\r\nPort=3\r\nRetry delay = 800 ; default\r\n[TESSRA]\r\nFilterPLUChk=1\r\n");
        QCOMPARE(runCli(home.path(), { QStringLiteral("settings") }).code, 0);
        const QByteArray completed = home.read(QStringLiteral("SYSTEM.CFG"));

        CliRun run = runCli(home.path(), { QStringLiteral("settings"), QStringLiteral("--set"), QStringLiteral("Comm/Retry delay=1200"),
                                           QStringLiteral("--set=TESSRA/WorkDir=D:\\shop data") });
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QStringLiteral("Comm/Retry delay=1200\nTESSRA/WorkDir=D:\\shop data\n"));
        QByteArray expected = completed;
        expected.replace("Retry delay = 800 ; default\r\n", "Retry delay =1200\r\n");
        expected.replace("FilterPLUChk=1\r\n", "FilterPLUChk=1\r\nWorkDir=D:\\shop data\r\n");
        QCOMPARE(home.read(QStringLiteral("SYSTEM.CFG")), expected);
        QVERIFY(runCli(home.path(), { QStringLiteral("settings") }).out.contains(QStringLiteral("Comm/Retry delay=1200\n")));

        // A value the program cannot use is written as asked, and said.
        run = runCli(home.path(), { QStringLiteral("settings"), QStringLiteral("--set"), QStringLiteral("Comm/Retry delay=0") });
        QCOMPARE(run.code, 0);
        QVERIFY2(run.err.contains(QStringLiteral("warning: Comm/Retry delay takes a number from 10 to 600000; the default 800 is used")),
                 qPrintable(run.err));
    }

    void settingsSetRefusesWhatIsNoKey_data()
    {
        QTest::addColumn<QString>("assignment");
        QTest::newRow("no section") << "Retry delay=5";
        QTest::newRow("empty section") << "/Retry delay=5";
        QTest::newRow("empty key") << "Comm/=5";
        QTest::newRow("no value") << "Comm/Retry delay";
    }
    void settingsSetRefusesWhatIsNoKey()
    {
        QFETCH(QString, assignment);
        TempHome home;
        QCOMPARE(runCli(home.path(), { QStringLiteral("settings") }).code, 0);
        const QByteArray before = home.read(QStringLiteral("SYSTEM.CFG"));
        const CliRun run = runCli(home.path(), { QStringLiteral("settings"), QStringLiteral("--set"), assignment });
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(QStringLiteral("give Section/Key=value")), qPrintable(run.err));
        QCOMPARE(home.read(QStringLiteral("SYSTEM.CFG")), before);
    }

    // --quiet: only failures on the streams and one summary line on standard output.
    void quietPrintsOnlyFailuresAndASummary()
    {
        TempHome home;
        CliRun run = runCli(home.path(), { QStringLiteral("--quiet"), QStringLiteral("lang"), QStringLiteral("sButtonCancel") });
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QStringLiteral("lang: done\n"));
        QCOMPARE(run.err, QString());
        run = runCli(home.path(), { QStringLiteral("build-plu"), QStringLiteral("nowhere.TXP"), QStringLiteral("--quiet") });
        QCOMPARE(run.code, 2);
        QCOMPARE(run.out, QStringLiteral("build-plu: failed (exit 2)\n"));
        QVERIFY2(run.err.contains(QStringLiteral("nowhere.TXP")), qPrintable(run.err));
    }

    // Standard error carries the program's messages only, also where Qt would have its own to
    // say (no runtime folder for the font engine).
    void standardErrorHoldsOnlyTheProgramsMessages()
    {
        TempHome home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        for (const QStringList& arguments : { QStringList { QStringLiteral("lang"), QStringLiteral("sButtonCancel") },
                                              QStringList { QStringLiteral("build-fonts"), QStringLiteral("--from=4"), QStringLiteral("--to=4") } }) {
            QProcess cli;
            cli.setProcessEnvironment(environment);
            cli.start(QStringLiteral(TESSRA_CLI_PATH), QStringList { QStringLiteral("--home"), home.path() } + arguments);
            QVERIFY(cli.waitForFinished(60000));
            QCOMPARE(cli.exitCode(), 0);
            QCOMPARE(cli.readAllStandardError(), QByteArray());
            QVERIFY(!cli.readAllStandardOutput().isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestCliFramework)
#include "tst_cliframework.moc"
