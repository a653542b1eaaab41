#include "CliApplication.h"

#include "TempHome.h"
#include "TestPaths.h"

#include <QProcess>
#include <QTest>

namespace {

struct CliResult {
    int code = 0;
    QString out;
    QString err;
};

CliResult runInProcess(const QStringList& arguments)
{
    CliResult result;
    QTextStream out(&result.out);
    QTextStream err(&result.err);
    result.code = runCli(QStringList { QStringLiteral("tessra-cli") } + arguments, out, err);
    return result;
}

} // namespace

class TestSettingsCommand : public QObject
{
    Q_OBJECT
private slots:
    void settingsPrintsEveryKeyOnce()
    {
        TempHome home;
        home.write(QStringLiteral("SYSTEM.CFG"), "[Language]\r\nCode=chinese\r\n[Address]\r\nPLU Base=0x200\r\n");
        const CliResult result = runInProcess({ QStringLiteral("--home"), home.path(), QStringLiteral("settings") });
        QCOMPARE(result.code, 0);
        const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const char* expected : { "Address/PLU Base=512", "Address/IM=864", "Language/Code=CHINESE",
                                      "Language/lngstr=_en", "Decimal/Position=2", "Comm/Retry delay=800",
                                      "Set BarCode Language/name43=Barcode chksum2", "Set BarCode Language/name14=NULL" })
            QVERIFY2(lines.contains(QLatin1String(expected)), expected);
        QStringList keys;
        for (const QString& line : lines)
            keys.append(line.section(QLatin1Char('='), 0, 0));
        QCOMPARE(keys.removeDuplicates(), 0);
        QVERIFY(home.read(QStringLiteral("SYSTEM.CFG")).contains("IsConfirmMakeFont=1"));
    }

    // The real program, as a script would run it: a second process, a home of its own.
    void programPrintsLanguageText()
    {
        TempHome home;
        QProcess cli;
        cli.start(QStringLiteral(TESSRA_CLI_PATH), { QStringLiteral("--home"), home.path(), QStringLiteral("lang"), QStringLiteral("sButtonCancel") });
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 0);
        QCOMPARE(cli.readAllStandardOutput(), QByteArray("Cancel\n"));

        cli.start(QStringLiteral(TESSRA_CLI_PATH), { QStringLiteral("--home"), home.path(), QStringLiteral("lang"), QStringLiteral("sNoSuchKey") });
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.readAllStandardOutput(), QByteArray("sNoSuchKey\n"));
    }

    void badCommandLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no command") << QStringList() << QStringLiteral("usage:");
        QTest::newRow("unknown command") << QStringList { QStringLiteral("frobnicate") } << QStringLiteral("unknown command");
        QTest::newRow("lang without key") << QStringList { QStringLiteral("lang") } << QStringLiteral("usage:");
        QTest::newRow("settings with argument") << QStringList { QStringLiteral("settings"), QStringLiteral("x") } << QStringLiteral("unexpected argument");
    }
    void badCommandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        TempHome home;
        QProcess cli;
        cli.start(QStringLiteral(TESSRA_CLI_PATH), QStringList { QStringLiteral("--home"), home.path() } + arguments);
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 2);
        QVERIFY(QString::fromUtf8(cli.readAllStandardError()).contains(message));
    }
};

QTEST_GUILESS_MAIN(TestSettingsCommand)
#include "tst_settingscommand.moc"
