/*
 * Runs test-network as a child process against list files in a temporary folder, with no scale
 * answering. Each refusal row gives arguments, list bytes, an exit code and a text for stderr. An
 * argument starting with @ is rewritten to a path in the temporary folder before the run. A
 * separate test checks that a row with an invalid address is skipped, makes the run exit 1, and
 * still leaves a .Tst result file beside the list.
 */
#include "CliProcess.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// tessra-cli test-network without scales: the command line, lists that are refused or hold no
// scale to test. Runs against simulated scales are in tests/e2e/tst_networktest.cpp.
class TestTestNetworkCommand : public QObject
{
    Q_OBJECT
private slots:
    void refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // "@" alone stands for shop.L32 in the temporary folder, and "@name" for that name there.
        QTest::newRow("no list") << QStringList {} << QByteArray() << 2 << "usage: tessra-cli";
        QTest::newRow("yes and no") << QStringList { "--yes", "--no", "--list", "@" } << QByteArray("x") << 2 << "not both";
        QTest::newRow("missing list file") << QStringList { "--list", "@missing.L32" } << QByteArray() << 2 << "missing.L32";
        // 4096 bytes from a fixed formula, so every run sees the same junk; the refusal must name
        // the list file.
        QByteArray junk(4096, '\0');
        for (int i = 0; i < junk.size(); ++i)
            junk[i] = static_cast<char>((i * 131 + 7) % 256);
        QTest::newRow("binary junk") << QStringList { "--list", "@" } << junk << 2 << "shop.L32";
        QTest::newRow("no address in the list") << QStringList { "--list", "@" } << QByteArray("Fruit\tY\r\n\r\n") << 2
                                                << "holds no scale address";
    }
    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, list);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir home;
        const QString listPath = home.filePath(QStringLiteral("shop.L32"));
        // An empty list means no file is written, which gives the missing-file case and the runs
        // that fail before reading a list.
        if (!list.isEmpty())
            QVERIFY(writeFile(listPath, list));
        for (QString& argument : arguments) {
            if (argument.startsWith(QLatin1Char('@')))
                argument = argument.size() == 1 ? listPath : home.filePath(argument.mid(1));
        }
        const CliRun run = runCli(home.path(), QStringList { QStringLiteral("test-network") } + arguments);
        QCOMPARE(run.code, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }

    void invalidAddressIsSkippedAndFailsTheTest()
    {
        QTemporaryDir home;
        const QString listPath = home.filePath(QStringLiteral("shop.L32"));
        // A single row whose address field holds text that is neither an address nor a serial
        // number.
        QVERIFY(writeFile(listPath, "\t\t\tScale 1\t\t12AB\r\n"));
        const CliRun run = runCli(home.path(), { QStringLiteral("test-network"), QStringLiteral("--list"), listPath });
        // Exit 1, not 2: the list was accepted but the test failed. stdout carries the skip
        // message, and stderr names the row and the result file.
        QCOMPARE(run.code, 1);
        QVERIFY2(run.out.contains(QStringLiteral("Invalid IP address or serial number, scale skipped!\n")), qPrintable(run.out));
        QVERIFY(run.err.contains(QStringLiteral("row 1 (12AB): S")));
        QVERIFY(run.err.contains(home.filePath(QStringLiteral("shop.Tst"))));
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("shop.Tst"))));
    }
};

QTEST_GUILESS_MAIN(TestTestNetworkCommand)
#include "tst_testnetworkcommand.moc"
