#include "TempHome.h"
#include "TestPaths.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

struct CliResult {
    int code = 0;
    QString out;
    QString err;
};

// The program as a script runs it: one process per command, each with the home given. The
// process settings are loaded once per process, so every home gets a process of its own.
CliResult run(const TempHome& home, const QStringList& arguments)
{
    QProcess cli;
    cli.start(QStringLiteral(TESSRA_CLI_PATH), QStringList { QStringLiteral("--home"), home.path() } + arguments);
    CliResult result;
    if (!cli.waitForFinished(60000))
        return { -1, {}, QStringLiteral("did not finish") };
    result.code = cli.exitCode();
    result.out = QString::fromUtf8(cli.readAllStandardOutput());
    for (const QString& line : QString::fromUtf8(cli.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("QStandardPaths:")))
            result.err += line + QLatin1Char('\n');
    }
    return result;
}

} // namespace

class TestBuildCommands : public QObject
{
    Q_OBJECT
private slots:
    void buildPlu_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("firstRecordStart");
        QTest::newRow("defaults: 1024 PLU at PLU Base") << QStringList() << QByteArray("\x01\x00\x02", 3);
        QTest::newRow("no limit from address 0") << QStringList { QStringLiteral("--class"), QStringLiteral("nolimit") }
                                                 << QByteArray("\x0B\x00\x00", 3);
        QTest::newRow("5120 with other options") << QStringList { QStringLiteral("--class=5120"), QStringLiteral("--kind"), QStringLiteral("lp"),
                                                                  QStringLiteral("--message-class"), QStringLiteral("2"),
                                                                  QStringLiteral("--message-count"), QStringLiteral("300"),
                                                                  QStringLiteral("--name-width"), QStringLiteral("24") }
                                                 << QByteArray("\x01\x00\x02", 3);
    }
    void buildPlu()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, firstRecordStart);
        TempHome home;
        QFile::copy(QStringLiteral(TESSRA_TEST_DATA_DIR "/images/five.TXP"), home.file(QStringLiteral("five.TXP")));
        home.write(QStringLiteral("five.MSG"), "Fresh\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
        const CliResult result = run(home, QStringList { QStringLiteral("build-plu"), home.file(QStringLiteral("five.TXP")) } + options);
        QCOMPARE(result.err, QString());
        QCOMPARE(result.code, 0);
        QVERIFY(result.out.contains(QStringLiteral("PLU.USR 522\n")));
        QVERIFY(result.out.contains(QStringLiteral("MES.USR ")));
        QCOMPARE(home.read(QStringLiteral("PLU.USR")).left(3), firstRecordStart);
        QCOMPARE(home.read(QStringLiteral("five.PLU")).size(), 8 + 5 * 160 + 768);
    }

    void buildPluFailures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("error");
        QTest::newRow("bad class") << QStringList { QStringLiteral("x.PLU"), QStringLiteral("--class"), QStringLiteral("99") } << 2 << QStringLiteral("--class");
        QTest::newRow("missing file") << QStringList { QStringLiteral("nowhere.TXP") } << 1 << QStringLiteral("nowhere.TXP");
        QTest::newRow("wrong version") << QStringList { QStringLiteral("v250.PLU") } << 1 << QStringLiteral("v250.PLU: The PLU file has a version this program cannot read");
        QTest::newRow("cut short") << QStringList { QStringLiteral("cut.PLU") } << 1 << QStringLiteral("cut.PLU:2: The PLU file ends in the middle of a record");
        QTest::newRow("no file") << QStringList() << 2 << QStringLiteral("usage");
    }
    void buildPluFailures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, error);
        TempHome home;
        home.write(QStringLiteral("v250.PLU"), QByteArray("PL\xFA\x00\x00\x00\x00\x00", 8));
        home.write(QStringLiteral("cut.PLU"), QByteArray("PL\xFB\x00\x00\x00\x02\x00", 8) + QByteArray(200, 'x'));
        home.write(QStringLiteral("PLU.USR"), "previous");
        for (QString& argument : arguments) {
            if (argument.endsWith(QLatin1String(".PLU")) || argument.endsWith(QLatin1String(".TXP")))
                argument = home.file(argument);
        }
        const CliResult result = run(home, QStringList { QStringLiteral("build-plu") } + arguments);
        QCOMPARE(result.code, code);
        QVERIFY2(result.err.contains(error), qPrintable(result.err));
        QCOMPARE(home.read(QStringLiteral("PLU.USR")), QByteArray("previous"));
    }

    void buildSmall()
    {
        TempHome home;
        home.write(QStringLiteral("SYSTEM.CFG"), "[User Weight Unit]\r\n0=KG\r\n24=$\r\n");
        CliResult result = run(home, { QStringLiteral("build-small"), QStringLiteral("clearact") });
        QCOMPARE(result.code, 0);
        QCOMPARE(home.read(QStringLiteral("CLEARACT.USR")).size(), 261);
        result = run(home, { QStringLiteral("build-small"), QStringLiteral("units") });
        QCOMPARE(result.code, 0);
        const QByteArray units = home.read(QStringLiteral("UNITS.USR"));
        QCOMPARE(units.mid(3, 3), QByteArray("KG\0", 3));
        QCOMPARE(units.mid(3 + 126, 1), QByteArray("\x01"));
        QCOMPARE(units.mid(3 + 248, 2), QByteArray("$\0", 2));
        result = run(home, { QStringLiteral("build-small"), QStringLiteral("logo") });
        QCOMPARE(result.code, 2);
    }
};

QTEST_MAIN(TestBuildCommands)
#include "tst_buildcommands.moc"
