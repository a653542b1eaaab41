#include "CliProcess.h"
#include "ScaleListLine.h"
#include "SimProcess.h"
#include "TempHome.h"
#include "TestFiles.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// "operator-report" and "security-log" through tessra-cli against tessra-scale-sim processes:
// the report sums what the scales hold and the scales keep it; the log's events reach standard
// output; a scale that does not answer makes the run fail.
namespace {

// A sale record with the fields the operator report reads (weight in grams), filler elsewhere.
QByteArray sale(qint64 cents, quint16 grams, int month, int day, int quantity, int clerk)
{
    QByteArray r(128, '\x11');
    for (int i = 14; i >= 10; --i) {
        r[i] = static_cast<char>((cents % 10) | (cents / 10 % 10) << 4);
        cents /= 100;
    }
    r[15] = 4;
    r[16] = static_cast<char>(grams & 0xFF);
    r[17] = static_cast<char>(grams >> 8);
    r[18] = static_cast<char>(month / 10 << 4 | month % 10);
    r[19] = static_cast<char>(day / 10 << 4 | day % 10);
    r[29] = static_cast<char>(quantity);
    r[30] = static_cast<char>(clerk);
    return r;
}

} // namespace

class TestScaleReportsCommands : public QObject
{
    Q_OBJECT

private slots:
    void operatorReportAndSecurityLogAgainstSimulatedScales()
    {
        QTemporaryDir dir;
        TempHome home;
        home.write(QStringLiteral("SYSTEM.CFG"), "[Language]\r\nCode=English\r\n");
        home.write(QStringLiteral("shop.L32"), scaleListLine(1, { .selectionMark = "Y", .address = "127.0.0.2" })
                                                   + scaleListLine(2, { .selectionMark = "Y", .address = "127.0.0.3" }));
        const QList<QByteArray> sales { sale(150, 250, 3, 15, 1, 5), sale(250, 100, 3, 15, 2, 5), sale(1000, 0, 3, 16, 1, 5) };
        QVERIFY(writeFile(dir.filePath(QStringLiteral("2.sales")), sales.join()));
        QByteArray log(256, '\xFF');
        log[103] = static_cast<char>(0xA2);
        log.replace(242, 12, QByteArray("\x26\x03\x01\x08\x05\x10\x26\x03\x02\x17\x59\x44", 12));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("3.log.bin")), log));

        SimProcess first({ "--udp", "127.0.0.2:5001", "--serial-no", "2", "--class", "nolimit", "--kind", "LS", "--sales",
                           dir.filePath(QStringLiteral("2.sales")), "--state", dir.filePath(QStringLiteral("2")) });
        SimProcess second({ "--udp", "127.0.0.3:5001", "--serial-no", "3", "--class", "1024", "--kind", "LB", "--security-log",
                            dir.filePath(QStringLiteral("3.log.bin")) });
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("2"))));
        QVERIFY(first.start());
        QVERIFY(second.start());

        const CliRun report = runCli(home.path(), { QStringLiteral("operator-report"), QStringLiteral("--list"), QStringLiteral("shop.L32") });
        QVERIFY2(report.code == 0, qPrintable(report.out + report.err));
        const QByteArray year = QByteArray::number(QDate::currentDate().year());
        QCOMPARE(home.read(QStringLiteral("OperatorReport.txt")), "sale time\tClerk id\tQuantity\tWeight\tAmount\r\n" + year
                                                                      + "-03-15\t5\t3\t350\t4\r\n" + year + "-03-16\t5\t1\t0\t10\r\n");
        QVERIFY(report.out.contains(QDir::toNativeSeparators(home.file(QStringLiteral("OperatorReport.txt")))));

        const CliRun events = runCli(home.path(), { QStringLiteral("security-log"), QStringLiteral("--list"), QStringLiteral("shop.L32") });
        QVERIFY2(events.code == 0, qPrintable(events.out + events.err));
        QVERIFY2(events.out.contains(QStringLiteral("26-03-01 08:05\t<Account function>\tLock!\n26-03-02 17:59\t<Change price function>\tUnlock!")),
                 qPrintable(events.out));

        // The report read the sales and left them: the scale saves them all on leaving.
        QCOMPARE(first.stop(), 0);
        QCOMPARE(readFile(dir.filePath(QStringLiteral("2/sales.bin"))), sales.join());

        // The first scale is gone: it ends "E" and the run fails; the other still gives its events.
        const CliRun partly = runCli(home.path(), { QStringLiteral("security-log"), QStringLiteral("--list"), QStringLiteral("shop.L32") });
        QCOMPARE(partly.code, 1);
        QVERIFY2(partly.err.contains(QStringLiteral("row 1 (127.0.0.2): E")), qPrintable(partly.err));
        QVERIFY(partly.err.contains(QStringLiteral("row 2 (127.0.0.3): O")));
        QVERIFY(partly.out.contains(QStringLiteral("26-03-02 17:59\t<Change price function>\tUnlock!")));
    }
};

QTEST_GUILESS_MAIN(TestScaleReportsCommands)
#include "tst_scalereportscommands.moc"
