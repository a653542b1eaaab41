/*
 * Runs the built desktop program as a child process with no display variables, inside a fresh
 * temporary tree that serves as its working directory, user home, runtime folder and program home.
 * Each data row gives the arguments, the expected exit code and a pattern for the stream that
 * matters. After the run the tree is listed to show the program created nothing, and the folder
 * beside the program is checked for a demo home it might have made.
 */
#include "TestPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The desktop program's command line on a machine without a display: --help and --version
// answer and end before any window system or folder is touched, and a start that needs a
// display says so instead of aborting in Qt's platform plugin.
class TestCommandLine : public QObject
{
    Q_OBJECT
private:
    // Lists every file and folder, hidden ones included, at any depth under folder, sorted so two
    // listings compare equal whatever order the iterator walks in.
    static QStringList entriesUnder(const QString& folder)
    {
        QStringList entries;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            entries.append(it.next());
        entries.sort();
        return entries;
    }

private slots:
    void answersWithoutTouchingAnyFolder_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected"); // a pattern for the standard output, or the error stream when the code is not 0
        QTest::newRow("help") << QStringList { "--help" } << 0 << "^usage: tessra \\[--home DIR\\]";
        QTest::newRow("short help") << QStringList { "-h" } << 0 << "^usage: tessra ";
        QTest::newRow("version") << QStringList { "--version" } << 0 << "^tessra \\d+\\.\\d+\\.\\d+\\n$";
        // --help still answers when it comes after other options, and its usage text mentions
        // --demo.
        QTest::newRow("help after the demo and a home") << QStringList { "--demo", "--home", "HOME", "--help" } << 0 << "--demo";
        QTest::newRow("a window without a display") << QStringList { "--home", "HOME" } << 1 << "no display";
        // Without a display the demo run points to the command-line program's demo instead.
        QTest::newRow("the demo without a display") << QStringList { "--demo" } << 1 << "tessra-cli --home DIR demo";
    }

    void answersWithoutTouchingAnyFolder()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QDir dir(root.path());
        // Only these three folders are made; the listing at the end must find exactly them, so
        // anything the program writes, under home or from-environment too, fails the test.
        for (const char* folder : { "cwd", "user", "runtime" })
            QVERIFY(dir.mkdir(QString::fromLatin1(folder)));
        // Each argument text HOME becomes a home folder path under the temporary root; that folder
        // is never made, and the final listing checks the program did not make it either.
        arguments.replaceInStrings(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        const QString programFolder = QFileInfo(QStringLiteral(TESSRA_GUI_PATH)).absolutePath();
        // Recorded so the later check fails only when this run made demo-home, not when an earlier
        // run left one.
        const bool demoHomeBefore = QFileInfo::exists(QDir(programFolder).filePath(QStringLiteral("demo-home")));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With these removed Qt finds no display platform, the case the program has to detect on
        // its own.
        for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
            environment.remove(QString::fromLatin1(name));
        // HOME, XDG_RUNTIME_DIR and TESSRA_HOME all point into the temporary tree, so any write to
        // a per-user or program home shows up in the listing.
        environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("user")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("TESSRA_HOME"), dir.filePath(QStringLiteral("from-environment")));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(dir.filePath(QStringLiteral("cwd")));
        program.start(QStringLiteral(TESSRA_GUI_PATH), arguments);
        // The child gets 30 seconds to finish; a hang fails here instead of stalling the suite.
        QVERIFY(program.waitForFinished(30000));
        // NormalExit rules out a crash, such as an abort inside the platform plugin, which would
        // otherwise show only as a wrong exit code.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        const QString err = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitCode(), exitCode);
        // A successful run must answer on standard output and leave standard error empty; a
        // failing one is judged by standard error.
        const QString checked = exitCode == 0 ? out : err;
        QVERIFY2(checked.contains(QRegularExpression(expected)), qPrintable(checked));
        if (exitCode == 0)
            QVERIFY2(err.isEmpty(), qPrintable(err));

        const QStringList created = entriesUnder(root.path());
        QCOMPARE(created, QStringList({ dir.filePath("cwd"), dir.filePath("runtime"), dir.filePath("user") }));
        if (!demoHomeBefore)
            QVERIFY(!QFileInfo::exists(QDir(programFolder).filePath(QStringLiteral("demo-home"))));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
