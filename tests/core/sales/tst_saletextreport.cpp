/*
 * Checks SaleTextReport::build and CalibrationReminder. build turns a tab-separated sales file
 * with a header line into a CRLF text report for a time range and a PLU range. The report takes
 * one of two shapes: a clerk report, headed "Sale report", with a section per clerk, or a plain
 * report that keeps the given title and adds PLU subtotals. choosingTheReport pins down which
 * lines decide the shape. CalibrationReminder reads and writes a date in DB/CalibtrationRemind.dat
 * under a home folder and says whether that date is due.
 */
#include "sales/CalibrationReminder.h"
#include "sales/SaleTextReport.h"

#include "TempHome.h"

#include <QTest>

namespace {

// Names the 13 columns; sale writes its fields in this order and ends each line with CRLF.
const QByteArray Header = "ScaleId\tUser\tLfcode\tPluName\tUnitPrice\tUnit\tTotalPrice\tWeight\tSaletime\tRebate\tOnlineTime\tQuantity\tClerk\r\n";

QByteArray sale(const char* scale, const char* lfcode, const char* unit, const char* total, const char* weight, const char* time,
                const char* quantity, const char* clerk)
{
    // Fixes User at 0, PluName at Name, UnitPrice at 1.00 and Rebate at 0, and repeats the sale
    // time as OnlineTime.
    return QByteArray(scale) + "\t0\t" + lfcode + "\tName\t1.00\t" + unit + '\t' + total + '\t' + weight + '\t' + time + "\t0\t" + time + '\t'
           + quantity + '\t' + clerk + "\r\n";
}

// Covers 2024-03-15 from 00:00:00 to 23:59:59 and leaves the PLU bounds at their defaults, which
// the header prints empty.
SaleTextReport::Selection march15()
{
    SaleTextReport::Selection selection;
    selection.from = QDateTime(QDate(2024, 3, 15), QTime(0, 0));
    selection.to = QDateTime(QDate(2024, 3, 15), QTime(23, 59, 59));
    return selection;
}

QList<QByteArray> reportLines(const QByteArray& file, const SaleTextReport::Selection& selection)
{
    SaleTextReport::Captions captions;
    // The "(&X)" ending tells the shapes apart: the plain report prints the title as given, while
    // the clerk report prints "Sale report".
    captions.title = "Sale report(&X)";
    QByteArray report = SaleTextReport::build(file, selection, captions);
    // A report without a final CRLF becomes one line naming that, so any comparison fails.
    if (!report.endsWith("\r\n"))
        return { "no line end at the end" };
    // Dropping the final CRLF keeps split from adding an empty last line.
    report.chop(2);
    return report.replace("\r\n", "\n").split('\n');
}

} // namespace

class TestSaleTextReport : public QObject
{
    Q_OBJECT

private slots:
    void onlyHeaderGivesEmptyClerkReport();
    void plainReport();
    void clerkReport();
    void choosingTheReport_data();
    void choosingTheReport();
    void calibrationReminder_data();
    void calibrationReminder();
    void calibrationDateSaved();
};

// With no sales no line lacks a clerk, so the clerk shape is chosen; it shows only the zero row
// and a Total block with zero sums, and no Clerk section.
void TestSaleTextReport::onlyHeaderGivesEmptyClerkReport()
{
    const QList<QByteArray> lines = reportLines(Header, march15());
    QCOMPARE(lines,
             (QList<QByteArray> { "Sale report", "Scale No: ", "From: 2024-03-15 00:00:00 To: 2024-03-15 23:59:59", "LFCode:  - ",
                                  "                 0.00      0.000          0          0",
                                  "==================Total==============================",
                                  "TotalPrice:      0.00  TotalWeight:   0.000   Number of Sales:0" }));
}

void TestSaleTextReport::plainReport()
{
    QByteArray file = Header;
    file += sale("192.168.0.2", "10", "4", "2.50", "1.000", "20240315000000", "1", "0"); // at the start: in
    file += sale("192.168.0.2", "9", "9", "6.00", "3", "20240315120000", "1", "0"); // counted: weight 0, 3 pieces
    file += sale("192.168.0.3", "10", "4", "5.00", "2.000", "20240314235959", "1", "0"); // before: its scale still listed
    file += sale("192.168.0.2", "10", "a", "1.25", "0.500", "20240315080000", "2", "0"); // unit 10 counts too
    file += sale("192.168.0.2", "10", "4", "9.99", "9.999", "20240315235959", "1", "0"); // at the end: out
    file += sale("192.168.0.2", "700", "4", "9.99", "9.999", "20240315100000", "1", "0");
    file += sale("192.168.0.9", "4", "4", "9.99", "9.999", "20240315100000", "1", "0"); // PLU below the range: not even its scale
    file += "192.168.0.2\t0\t10\tshort\r\n"; // too short: ignored
    SaleTextReport::Selection selection = march15();
    // PLUs from 5 up; with no last bound 700 stays in, and the PLU 4 sale is left out.
    selection.lfcodeFirst = "5";
    selection.lfcodeLast = ""; // up to 999999
    QList<QByteArray> lines = reportLines(file, selection);
    QCOMPARE(lines.mid(0, 4),
             (QList<QByteArray> { "Sale report(&X)", "Scale No: 192.168.0.2,192.168.0.3", "From: 2024-03-15 00:00:00 To: 2024-03-15 23:59:59",
                                  "LFCode: 5 - " }));
    // Only unit 4 sales add weight, 1.000 + 9.999 = 10.999, while the prices add to 2.50 + 6.00 +
    // 1.25 + 9.99 = 19.74 over 4 sales. The unit 9 sale shows its weight field 3 as pieces, and
    // the unit a sale shows neither weight nor pieces. Subtotals merge PLU 10's 2.50 and 1.25 into
    // 3.75 and come in text order, 10, 700, 9.
    QCOMPARE(lines.mid(4),
             (QList<QByteArray> { "    LFCode      Price     Weight       Unit        PCS",
                                  "        10       2.50      1.000          4          1",
                                  "         9       6.00      0.000          9          3",
                                  "        10       1.25      0.000          a          0",
                                  "       700       9.99      9.999          4          1",
                                  "==================Subtotal==============================",
                                  "        10       3.75      1.000          4          1",
                                  "       700       9.99      9.999          4          1",
                                  "         9       6.00      0.000          9          3",
                                  "==================Total=================================",
                                  "TotalPrice:     19.74  TotalWeight:  10.999   Number of Sales:4" }));
}

// Every sale carries a clerk, so each clerk gets its own section with its own Total, clerk 3
// before clerk 12, with an empty line between them. Here Number of Sales sums the PCS column: 2 +
// 2 = 4 for clerk 3's three lines. The three sales of 2024-03-16 fall outside the day, so clerk 12
// shows one.
void TestSaleTextReport::clerkReport()
{
    QByteArray file = Header;
    file += sale("192.168.0.2", "9", "4", "1.00", "1.000", "20240315100000", "1", "3");
    file += sale("192.168.0.2", "10", "4", "2.00", "2.000", "20240315100000", "2", "3");
    file += sale("192.168.0.2", "9", "4", "0.50", "0.500", "20240315110000", "1", "3");
    file += sale("192.168.0.2", "10", "4", "4.00", "1.000", "20240315110000", "1", "12");
    file += sale("192.168.0.2", "10", "4", "4.00", "1.000", "20240316110000", "1", "12"); // another day
    file += sale("192.168.0.2", "10", "4", "4.00", "1.000", "20240316110000", "1", "12");
    file += sale("192.168.0.2", "10", "4", "4.00", "1.000", "20240316110000", "1", "12");
    const QList<QByteArray> lines = reportLines(file, march15());
    QCOMPARE(lines,
             (QList<QByteArray> { "Sale report", "Scale No: 192.168.0.2", "From: 2024-03-15 00:00:00 To: 2024-03-15 23:59:59", "LFCode:  - ",
                                  "Clerk:3", "    LFCode      Price     Weight       Unit        PCS",
                                  "        10       2.00      2.000          4          2", // "10" sorts before "9"
                                  "         9       1.50      1.500          4          2",
                                  "==================Total==============================",
                                  "TotalPrice:      3.50  TotalWeight:   3.500   Number of Sales:4", "", "Clerk:12",
                                  "    LFCode      Price     Weight       Unit        PCS",
                                  "        10       4.00      1.000          4          1",
                                  "==================Total==============================",
                                  "TotalPrice:      4.00  TotalWeight:   1.000   Number of Sales:1" }));
}

void TestSaleTextReport::choosingTheReport_data()
{
    QTest::addColumn<QByteArray>("sales");
    QTest::addColumn<bool>("byClerk");
    const QByteArray withClerk = sale("1", "1", "4", "1.00", "1.000", "20240315100000", "1", "2");
    const QByteArray withoutClerk = sale("1", "1", "4", "1.00", "1.000", "20240315100000", "1", "0");
    QTest::newRow("every line with a clerk") << withClerk.repeated(3) << true;
    QTest::newRow("the last of six lines is not checked") << withClerk.repeated(5) + withoutClerk << true;
    QTest::newRow("every one of seven lines is checked") << withClerk.repeated(6) + withoutClerk << false;
    QTest::newRow("a line without a clerk") << withoutClerk + withClerk.repeated(2) << false;
    // A line of three fields has no Clerk column, so it counts as a line without a clerk.
    QTest::newRow("a line too short for a clerk") << QByteArray("1\t0\t1\r\n") + withClerk << false;
}

void TestSaleTextReport::choosingTheReport()
{
    QFETCH(QByteArray, sales);
    QFETCH(bool, byClerk);
    const QList<QByteArray> lines = reportLines(Header + sales, march15());
    // Only the clerk report prints the bare title, and only the plain report has a Subtotal block.
    QCOMPARE(lines.first() == "Sale report", byClerk);
    QCOMPARE(lines.contains("==================Subtotal=============================="), !byClerk);
}

// The reminder is due with no file, with a blank first line even if a later line holds a future
// date, or with a date on or before today; blanks around the date and a missing line end are
// accepted.
void TestSaleTextReport::calibrationReminder_data()
{
    QTest::addColumn<QByteArray>("file"); // "-" for no file
    QTest::addColumn<bool>("due");
    QTest::newRow("no file") << QByteArray("-") << true;
    QTest::newRow("an empty first line") << QByteArray("  \r\n2030-01-01\r\n") << true;
    QTest::newRow("today") << QByteArray("2024-03-15\r\n") << true;
    QTest::newRow("yesterday") << QByteArray("2024-03-14") << true;
    QTest::newRow("tomorrow, blanks around") << QByteArray(" 2024-03-16 \n") << false;
}

void TestSaleTextReport::calibrationReminder()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, due);
    TempHome home;
    if (file != "-")
        home.write(QStringLiteral("DB/CalibtrationRemind.dat"), file);
    // Today is 2024-03-15 for every row of the data.
    QCOMPARE(CalibrationReminder::due(home.path(), QDate(2024, 3, 15)), due);
}

void TestSaleTextReport::calibrationDateSaved()
{
    TempHome home;
    // Six months on, clamped to the last day of the month: 2024-08-31 gives 2025-02-28.
    QCOMPARE(CalibrationReminder::proposedDate(QDate(2024, 8, 31)), QDate(2025, 2, 28));
    QString error;
    QVERIFY2(CalibrationReminder::save(home.path(), QDate(2024, 9, 15), &error), qPrintable(error));
    // save writes the date as yyyy-MM-dd followed by CRLF, and due reads it back: not due the day
    // before, due on the day itself.
    QCOMPARE(home.read(QStringLiteral("DB/CalibtrationRemind.dat")), QByteArray("2024-09-15\r\n"));
    QVERIFY(!CalibrationReminder::due(home.path(), QDate(2024, 9, 14)));
    QVERIFY(CalibrationReminder::due(home.path(), QDate(2024, 9, 15)));
}

QTEST_GUILESS_MAIN(TestSaleTextReport)
#include "tst_saletextreport.moc"
