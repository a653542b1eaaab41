#include "CliProcess.h"
#include "TempHome.h"
#include "TestPaths.h"

#include <QFile>
#include <QProcess>
#include <QTest>

// tessra-cli download: which images it prepares (the remembered choice, or exactly the options
// given) and its command line. The one scale listed answers nothing, so the run ends "E" after
// the images shared by every scale were built.
namespace {

CliRun run(const TempHome& home, const QStringList& arguments)
{
    return runCli(home.path(), QStringList { QStringLiteral("download") } + arguments);
}

} // namespace

class TestDownloadCommand : public QObject
{
    Q_OBJECT
private slots:
    // The remembered choice, or exactly the flags given; the scales' sales are cleared only when
    // --clear-account is on the command line, never because a dialog once remembered it.
    void choiceIsRememberedOrFlagged_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("fontsBuilt");
        QTest::addColumn<bool>("clearAccountBuilt");
        QTest::newRow("remembered choice") << QStringList {} << true << false;
        QTest::newRow("flags replace it") << QStringList { QStringLiteral("--plu") } << false << false;
        QTest::newRow("flagged clear account") << QStringList { QStringLiteral("--clear-account"), QStringLiteral("--single-font") }
                                               << true << true;
    }
    void choiceIsRememberedOrFlagged()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, fontsBuilt);
        QFETCH(bool, clearAccountBuilt);
        TempHome home;
        home.write(QStringLiteral("SYSTEM.CFG"), "[Comm]\r\nRetry delay=5\r\n[Language]\r\nCode=ENGLISH\r\n"
                                                 "[Function]\r\nIsConfirmMakeFont=0\r\n[ChoiceDownLoad]\r\nDownload Plu=0\r\n"
                                                 "Download Single Font=1\r\nDownload Clear Account Data=1\r\n");
        // A serial number on a serial port that does not exist: the run cannot reach the scale.
        home.write(QStringLiteral("shop.L32"), "\tA\tY\tLS-1\t\t1001\t\t\t\t\t\t1\t0\t2026-01-01 00:00:00\t\r\n");
        const CliRun result = run(home, QStringList { QStringLiteral("--list"), home.file(QStringLiteral("shop.L32")) } + options);
        QCOMPARE(result.code, 1);
        QCOMPARE(QFile::exists(home.file(QStringLiteral("8x16.fnt"))), fontsBuilt);
        QCOMPARE(QFile::exists(home.file(QStringLiteral("CLEARACT.USR"))), clearAccountBuilt);
    }

    // The remembered choice goes through the installation's rules as it does in the dialog: a
    // double-byte font remembered earlier is sent only by Chinese installations.
    void rememberedChoiceFollowsTheInstallation_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<bool>("lfzkBuilt");
        QTest::addColumn<int>("exitCode");
        // Outside Chinese installations nothing of the remembered choice applies: nothing to send.
        QTest::newRow("English") << QByteArray("ENGLISH") << false << 2;
        QTest::newRow("Chinese") << QByteArray("CHINESE") << true << 1;
    }
    void rememberedChoiceFollowsTheInstallation()
    {
        QFETCH(QByteArray, code);
        QFETCH(bool, lfzkBuilt);
        QFETCH(int, exitCode);
        TempHome home;
        home.write(QStringLiteral("SYSTEM.CFG"), "[Comm]\r\nRetry delay=5\r\n[Language]\r\nCode=" + code
                                                     + "\r\n[Function]\r\nIsConfirmMakeFont=0\r\n"
                                                       "[ChoiceDownLoad]\r\nDownload Plu=0\r\nDownload Double Font=1\r\n");
        home.write(QStringLiteral("LFZK.DAT"), QByteArray("\xB0\xA1\xB0\xA2"));
        home.write(QStringLiteral("shop.L32"), "\tA\tY\tLS-1\t\t1001\t\t\t\t\t\t1\t0\t2026-01-01 00:00:00\t\r\n");
        const CliRun result = run(home, { QStringLiteral("--list"), home.file(QStringLiteral("shop.L32")) });
        QCOMPARE(result.code, exitCode);
        QCOMPARE(QFile::exists(home.file(QStringLiteral("LFZK.FNT"))), lfzkBuilt);
        if (exitCode == 2)
            QVERIFY2(result.err.contains(QStringLiteral("nothing to send")), qPrintable(result.err));
    }

    void wrongCommandLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no list") << QStringList { QStringLiteral("--plu") } << QStringLiteral("--list FILE.L32 is required");
        QTest::newRow("unknown option") << QStringList { QStringLiteral("--list"), QStringLiteral("x.L32"), QStringLiteral("--fonts") }
                                        << QStringLiteral("unknown option \"--fonts\"");
        QTest::newRow("yes and no") << QStringList { QStringLiteral("--list"), QStringLiteral("x.L32"), QStringLiteral("--yes"),
                                                     QStringLiteral("--no") }
                                    << QStringLiteral("give --yes or --no, not both");
        QTest::newRow("an option the installation does not have") << QStringList { QStringLiteral("--list"), QStringLiteral("x.L32"),
                                                                                   QStringLiteral("--double-font") }
                                                                  << QStringLiteral("--double-font does not apply to this installation");
    }
    void wrongCommandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        TempHome home;
        home.write(QStringLiteral("SYSTEM.CFG"), "[Language]\r\nCode=ENGLISH\r\n");
        const CliRun result = run(home, arguments);
        QCOMPARE(result.code, 2);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
    }
};

QTEST_MAIN(TestDownloadCommand)
#include "tst_downloadcommand.moc"
