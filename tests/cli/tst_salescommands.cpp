/*
 * Exercises the sales and sale-report commands as separate processes on a temporary home whose
 * database holds three seeded sales. A local run wrapper drops QStandardPaths warnings from
 * stderr, so each test can require empty error output. prepare builds the work folder and database
 * that every test starts from. The tests check tab text output with scale filtering and grouping,
 * export into the work folder, usage errors that exit 2, and the report that sale-report builds
 * from work/salelist.txt.
 */
#include "../core/sales/SalesFixture.h"

#include "CliProcess.h"
#include "TempHome.h"

#include <QDir>
#include <QTest>

namespace {

// Runs the CLI and keeps only the stderr lines that do not start with "QStandardPaths:", so
// platform path warnings on a headless machine do not break the checks that err is empty; the exit
// code and stdout pass through unchanged.
CliRun run(const TempHome& home, const QStringList& arguments)
{
    CliRun result = runCli(home.path(), arguments);
    QString errors;
    for (const QString& line : result.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("QStandardPaths:")))
            errors += line + QLatin1Char('\n');
    }
    result.err = errors;
    return result;
}

// Both bounds span the whole day of the fixture sales, so every row prepare inserts is inside the
// range.
const QString From = QStringLiteral("--from=2024-03-15 00:00:00");
const QString To = QStringLiteral("--to=2024-03-15 23:59:59");

// A home with a work folder and three sales of two scales on 2024-03-15.
void prepare(const TempHome& home)
{
    home.write(QStringLiteral("SYSTEM.CFG"), "[TESSRA]\r\nWorkDir=work\r\n");
    QDir(home.path()).mkdir(QStringLiteral("work"));
    // Fields not set here keep SaleFixtureRow's defaults. The second row differs from the first in
    // lfcode, name and total; the third differs in scale and sale time.
    QList<SaleFixtureRow> rows(3);
    rows[0].scale = "192.168.0.2";
    rows[1].scale = "192.168.0.2";
    rows[1].lfcode = 2;
    rows[1].name = "Pear";
    rows[1].total = 1.25;
    rows[2].scale = "10.0.0.7";
    rows[2].saletime = "2024-03-15 12:00:00";
    insertSales(home.file(QStringLiteral("DB/TESSRA.db")), rows);
}

} // namespace

// "tessra-cli sales" and "tessra-cli sale-report", headless as a shop's scripts run them.
class TestSalesCommands : public QObject
{
    Q_OBJECT
private slots:
    void salesAsTabTextGroupedAndExported()
    {
        TempHome home;
        prepare(home);
        // --scale takes a prefix that only the first scale's address matches, so two of the three
        // sales are listed, and grouping by lfcode gives each of them its own group.
        CliRun result = run(home, { QStringLiteral("sales"), From, To, QStringLiteral("--scale"), QStringLiteral("192.168"), QStringLiteral("--group-by"),
                                    QStringLiteral("lfcode") });
        QCOMPARE(result.err, QString());
        QCOMPARE(result.code, 0);
        const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 6); // header, two groups of one row, footer
        QVERIFY2(lines.at(0).startsWith(QStringLiteral("\tScale IP\tLfcode\tPlU Name")), qPrintable(lines.at(0)));
        // Each group takes two lines, a label row naming the lfcode and its data row, which is why
        // the second group's data row is at index 4 and the footer at 5.
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("Lfcode : 1\t1\t")), qPrintable(lines.at(1)));
        QVERIFY2(lines.at(4).contains(QStringLiteral("\tPear\t")), qPrintable(lines.at(4)));
        QVERIFY2(lines.at(5).startsWith(QStringLiteral("\t2\t")), qPrintable(lines.at(5)));
        // The footer holds the row count 2 and the summed total 3.75 of the two matched sales.
        QVERIFY2(lines.at(5).contains(QStringLiteral("\t3.75\t")), qPrintable(lines.at(5)));

        // A second run on the same home exports all three sales through the singapore view. The
        // bare file name lands in the work folder that SYSTEM.CFG sets.
        result = run(home, { QStringLiteral("sales"), From, To, QStringLiteral("--view"), QStringLiteral("singapore"), QStringLiteral("--export"),
                             QStringLiteral("month.xml") });
        QCOMPARE(result.code, 0);
        QVERIFY2(result.out.contains(QStringLiteral("3 sales written to")), qPrintable(result.out));
        // Checks that the export is in the work folder and holds a TickNo element with no content.
        QVERIFY(home.read(QStringLiteral("work/month.xml")).contains("<TickNo></TickNo>"));
    }

    void salesUsageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // Each row gives one bad option and the text the message must hold; no other option is
        // passed, so the bad one alone causes exit 2.
        QTest::newRow("bad view") << QStringList { QStringLiteral("--view"), QStringLiteral("monthly") } << QStringLiteral("is none of standard");
        QTest::newRow("bad column") << QStringList { QStringLiteral("--group-by"), QStringLiteral("User") } << QStringLiteral("is no column of the standard view");
        QTest::newRow("bad time") << QStringList { QStringLiteral("--from"), QStringLiteral("15.03.2024") } << QStringLiteral("is not \"yyyy-mm-dd hh:mm:ss\"");
        QTest::newRow("bad range") << QStringList { QStringLiteral("--lfcode"), QStringLiteral("5") } << QStringLiteral("is not a range of PLU numbers");
        QTest::newRow("bad export") << QStringList { QStringLiteral("--export"), QStringLiteral("sales.pdf") } << QStringLiteral("names no .xlsx");
    }

    void salesUsageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        TempHome home;
        prepare(home);
        const CliRun result = run(home, QStringList { QStringLiteral("sales") } + arguments);
        QCOMPARE(result.code, 2);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
    }

    void saleReportWritesTheReport()
    {
        TempHome home;
        prepare(home);
        // No salelist.txt exists in the work folder yet, so the command exits 2 and must not write
        // SalesR1.txt into the home.
        CliRun result = run(home, { QStringLiteral("sale-report"), From, To });
        QCOMPARE(result.code, 2);
        QVERIFY2(result.err.contains(QStringLiteral("salelist.txt does not exist")), qPrintable(result.err));
        QVERIFY(!QFile::exists(home.file(QStringLiteral("SalesR1.txt"))));

        // One header line and one tab-separated sale. Its lfcode 10 falls inside the --lfcode
        // range 1-20 given below, so the sale reaches the report.
        home.write(QStringLiteral("work/salelist.txt"),
                   "header\r\n192.168.0.2\t0\t10\tApple\t2.50\t4\t2.50\t1.000\t20240315100000\t0\t20240315100000\t1\t0\r\n");
        result = run(home, { QStringLiteral("sale-report"), From, To, QStringLiteral("--lfcode"), QStringLiteral("1-20") });
        QCOMPARE(result.err, QString());
        QCOMPARE(result.code, 0);
        // On success stdout is only the report's path in native form.
        QCOMPARE(result.out.trimmed(), QDir::toNativeSeparators(home.file(QStringLiteral("SalesR1.txt"))));
        const QByteArray report = home.read(QStringLiteral("SalesR1.txt"));
        QVERIFY2(report.contains("LFCode: 1 - 20\r\n"), report.constData());
        // The report uses fixed-width columns with CRLF line ends, and the spacing is part of what
        // is compared.
        QVERIFY2(report.contains("        10       2.50      1.000          4          1\r\n"), report.constData());
    }
};

QTEST_GUILESS_MAIN(TestSalesCommands)
#include "tst_salescommands.moc"
