/*
 * Each test runs "tessra-cli departments" in a temporary home through run(), which drops Qt's
 * "QStandardPaths:" lines from standard error so that the program's own messages are all that is
 * left to compare. importShowAndExport takes one CSV through import, listing and export and
 * expects the same rows each time. faultyFileChangesNothing first fills DB/DeptSet.db with one
 * row, so it can see that a failed import leaves the table as it was.
 */
#include "CliProcess.h"
#include "TempHome.h"

#include "sales/DepartmentTable.h"

#include <QDir>
#include <QTest>

namespace {

// Standard error is rebuilt line by line, each kept line ending in '\n'; when every line is
// dropped it stays a null QString and compares equal to QString().
CliRun run(const TempHome& home, const QStringList& arguments)
{
    CliRun result = runCli(home.path(), QStringList { QStringLiteral("departments") } + arguments);
    QString errors;
    for (const QString& line : result.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("QStandardPaths:")))
            errors += line + QLatin1Char('\n');
    }
    result.err = errors;
    return result;
}

// The header and both rows end in CRLF; import followed by toCsv or --export gives back these
// exact bytes.
const QByteArray Csv = "DeptId,DeptName,IsPrintDeptId,IsPrintDeptName,CGST,SGST\r\n1,Fruit,1,0,2.5,2.5\r\n2,Fish,0,1,9,9\r\n";

} // namespace

// "tessra-cli departments": a shop fills DB/DeptSet.db from a CSV file and reads it back.
class TestDepartmentsCommand : public QObject
{
    Q_OBJECT
private slots:
    void importShowAndExport()
    {
        TempHome home;
        // With WorkDir=work, "shop.csv" and "copy.csv" are taken in home/work, while DB/DeptSet.db
        // stays directly under the home folder.
        home.write(QStringLiteral("SYSTEM.CFG"), "[TESSRA]\r\nWorkDir=work\r\n");
        QDir(home.path()).mkdir(QStringLiteral("work"));
        home.write(QStringLiteral("work/shop.csv"), Csv);

        CliRun result = run(home, { QStringLiteral("--import"), QStringLiteral("shop.csv") });
        QCOMPARE(result.err, QString());
        QCOMPARE(result.code, 0);
        QVERIFY2(result.out.contains(QStringLiteral("2 departments were written to")), qPrintable(result.out));
        QCOMPARE(DepartmentTable::load(home.file(QStringLiteral("DB/DeptSet.db"))).toCsv(), Csv);

        result = run(home, {});
        QCOMPARE(result.code, 0);
        // The listing ends its lines with a plain '\n', so the '\r' of each CRLF is removed from
        // the expected text.
        QCOMPARE(result.out.toUtf8(), QByteArray(Csv).replace("\r", ""));

        result = run(home, { QStringLiteral("--export"), QStringLiteral("copy.csv") });
        QCOMPARE(result.code, 0);
        QCOMPARE(home.read(QStringLiteral("work/copy.csv")), Csv);
    }

    // A faulty file changes nothing and says where it is wrong.
    void faultyFileChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file at all
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("bad rate") << QByteArray("1,Fruit,1,0,2.5,2.5\n2,Fish,0,1,nine,9\n") << 1
                                  << QStringLiteral("shop.csv:2: The tax rate is not a number from 0 to 100: nine");
        QTest::newRow("missing file") << QByteArray() << 2 << QStringLiteral("shop.csv");
    }
    void faultyFileChangesNothing()
    {
        QFETCH(QByteArray, file);
        TempHome home;
        if (!file.isEmpty())
            home.write(QStringLiteral("shop.csv"), file);
        // A single department 7 before the import: if a faulty run had written the two rows, the
        // count at the end would be 2, not 1.
        DepartmentTable({ { 7, "Old", false, false, 0, 0 } }).save(home.file(QStringLiteral("DB/DeptSet.db")));
        const CliRun result = run(home, { QStringLiteral("--import"), QStringLiteral("shop.csv") });
        QTEST(result.code, "code");
        QFETCH(QString, message);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QCOMPARE(DepartmentTable::load(home.file(QStringLiteral("DB/DeptSet.db"))).departments().size(), 1);
    }

    // Both options on one command line is a command line fault, exit 2.
    void importOrExportNotBoth()
    {
        TempHome home;
        const CliRun result = run(home, { QStringLiteral("--import"), QStringLiteral("a.csv"), QStringLiteral("--export"), QStringLiteral("b.csv") });
        QCOMPARE(result.code, 2);
    }
};

QTEST_GUILESS_MAIN(TestDepartmentsCommand)
#include "tst_departmentscommand.moc"
