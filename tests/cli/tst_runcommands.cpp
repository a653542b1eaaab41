#include "InProcessCli.h"
#include "ScaleListLine.h"
#include "SimProcess.h"
#include "TempHome.h"
#include "TestFiles.h"

#include <QTest>
#include <QUdpSocket>

#include <algorithm>
#include <memory>
#include <vector>

// What every run command gets from the command framework, run in this process with a home of
// its own for each command line: --sessions N (checked, and passed to the run), the run's
// settings and texts from its own home, the same marks and exit codes whatever the sessions.
namespace {

QByteArray listOf(const QList<QByteArray>& addresses)
{
    QByteArray list;
    for (qsizetype i = 0; i < addresses.size(); ++i)
        list += scaleListLine(int(i + 1), { .department = "D" + QByteArray::number(i + 1), .selectionMark = "Y", .labelScale = "L",
                                           .address = addresses.at(i) });
    return list;
}

} // namespace

class TestRunCommands : public QObject
{
    Q_OBJECT
    std::vector<std::unique_ptr<SimProcess>> FScales;

private slots:
    void initTestCase()
    {
        for (const char* address : { "127.0.53.2", "127.0.53.3", "127.0.53.4" }) {
            FScales.push_back(SimProcess::udpScale(address, 7, "1024", "LB"));
            QVERIFY(FScales.back());
        }
    }
    void cleanupTestCase()
    {
        for (const auto& scale : FScales) {
            if (scale)
                QCOMPARE(scale->stop(), 0);
        }
    }

    void sessionsMustBeANumberFrom1To98_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("sessions");
        for (const char* command : { "test-network", "download", "broadcast", "download-plu", "update-plu", "update-price" }) {
            for (const char* sessions : { "0", "99", "-3", "four", "" })
                QTest::addRow("%s --sessions \"%s\"", command, sessions) << QString::fromLatin1(command) << QString::fromLatin1(sessions);
        }
    }
    void sessionsMustBeANumberFrom1To98()
    {
        QFETCH(QString, command);
        QFETCH(QString, sessions);
        TempHome home;
        home.write("shop.L32", listOf({ "127.0.53.2" }));
        QStringList arguments { command, QStringLiteral("--list"), home.file(QStringLiteral("shop.L32")), QStringLiteral("--sessions"), sessions };
        if (command == QLatin1String("broadcast"))
            arguments << QStringLiteral("--scale-type") << QStringLiteral("1024");
        const CliRun run = runCliInProcess(home.path(), arguments);
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(QStringLiteral("tessra-cli %1: --sessions takes a number from 1 to 98, not \"%2\"").arg(command, sessions)),
                 qPrintable(run.err));
        QCOMPARE(run.out, QString());
    }

    // The same list tested one scale after another and three at once: the same marks, exit code
    // and report; the output holds the same scale blocks, whole.
    void theSessionsChangeNothingButHowManyAtOnce()
    {
        TempHome home;
        home.write("SYSTEM.CFG", "[Comm]\r\nRetry delay=400\r\n[Language]\r\nlngstr=_en\r\n");
        home.write("shop.L32", listOf({ "127.0.53.2", "127.0.53.9", "127.0.53.3", "127.0.53.4" }));
        QUdpSocket silent;
        QVERIFY(silent.bind(QHostAddress(QStringLiteral("127.0.53.9")), 5001));
        const QStringList arguments { QStringLiteral("test-network"), QStringLiteral("--list"), home.file(QStringLiteral("shop.L32")) };

        const CliRun one = runCliInProcess(home.path(), arguments + QStringList { QStringLiteral("--sessions"), QStringLiteral("1") });
        const QByteArray oneReport = home.read(QStringLiteral("shop.Tst"));
        const CliRun three = runCliInProcess(home.path(), arguments + QStringList { QStringLiteral("--sessions=3") });
        const QByteArray threeReport = home.read(QStringLiteral("shop.Tst"));
        QCOMPARE(one.code, 1);
        QCOMPARE(three.code, 1);
        const QString marks = QStringLiteral("row 1 (127.0.53.2): O\nrow 2 (127.0.53.9): E\nrow 3 (127.0.53.3): O\nrow 4 (127.0.53.4): O\n");
        QVERIFY2(one.err.contains(marks), qPrintable(one.err));
        QVERIFY2(three.err.contains(marks), qPrintable(three.err));
        // The reports differ in their last line only, the time of the test.
        const QString oneText = QString::fromUtf16(reinterpret_cast<const char16_t*>(oneReport.constData() + 2), (oneReport.size() - 2) / 2);
        const QString threeText = QString::fromUtf16(reinterpret_cast<const char16_t*>(threeReport.constData() + 2), (threeReport.size() - 2) / 2);
        QCOMPARE(threeText.section(QStringLiteral("Last test time:"), 0, 0), oneText.section(QStringLiteral("Last test time:"), 0, 0));
        // One session prints the report's text; three print the same blocks, in the order the
        // scales were done: the silent scale's last.
        QStringList oneLines = one.out.split(QLatin1Char('\n'));
        QStringList threeLines = three.out.split(QLatin1Char('\n'));
        QCOMPARE(oneLines.mid(0, oneLines.size() - 4), oneText.split(QStringLiteral("\r\n")).mid(0, oneLines.size() - 4));
        QCOMPARE(threeLines.size(), oneLines.size());
        const QStringList silentBlock = oneLines.mid(8, 8);
        QCOMPARE(silentBlock.at(3), QStringLiteral("IP/SN: 127.0.53.9"));
        QCOMPARE(threeLines.mid(24, 8), silentBlock);
        for (QStringList* lines : { &oneLines, &threeLines }) {
            lines->removeIf([](const QString& line) { return line.startsWith(QStringLiteral("Last test time:")); });
            std::sort(lines->begin(), lines->end());
        }
        QCOMPARE(threeLines, oneLines);
    }

    // Commands run one after another in one process, each with its own home: each run reads
    // its own settings and speaks its own home's language, writes its own report.
    void eachCommandRunsWithItsOwnHome()
    {
        TempHome english;
        TempHome chinese;
        english.write("SYSTEM.CFG", "[Comm]\r\nRetry delay=400\r\n[Language]\r\nlngstr=_en\r\n");
        chinese.write("SYSTEM.CFG", "[Comm]\r\nRetry delay=400\r\n[Language]\r\nlngstr=_CN\r\nCode=CHINESE\r\n");
        english.write("shop.L32", listOf({ "127.0.53.2" }));
        chinese.write("shop.L32", listOf({ "127.0.53.3" }));
        for (int round = 0; round < 2; ++round) {
            const CliRun inEnglish = runCliInProcess(english.path(), { QStringLiteral("test-network"), QStringLiteral("--list"), english.file(QStringLiteral("shop.L32")) });
            const CliRun inChinese = runCliInProcess(chinese.path(), { QStringLiteral("test-network"), QStringLiteral("--list"), chinese.file(QStringLiteral("shop.L32")) });
            QCOMPARE(inEnglish.code, 0);
            QCOMPARE(inChinese.code, 0);
            QVERIFY2(inEnglish.out.contains(QStringLiteral("Test OK!")), qPrintable(inEnglish.out));
            QVERIFY2(!inChinese.out.contains(QStringLiteral("Test OK!")), qPrintable(inChinese.out));
            QVERIFY(inChinese.out.contains(QStringLiteral("127.0.53.3")));
            QVERIFY(!english.read(QStringLiteral("shop.Tst")).isEmpty());
            QVERIFY(!chinese.read(QStringLiteral("shop.Tst")).isEmpty());
        }
    }
};

QTEST_MAIN(TestRunCommands)
#include "tst_runcommands.moc"
