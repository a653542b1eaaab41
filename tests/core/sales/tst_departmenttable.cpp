/*
 * Tests DepartmentTable: reading departments from CSV text, the SalesFileError raised with file,
 * line, message key and offending value, saving to and loading from a database file, and writing
 * CSV back. Rows give their fields in the header's order: id, name, print-id mark, print-name
 * mark, CGST, SGST.
 */
#include "sales/DepartmentTable.h"
#include "sales/SalesFileError.h"

#include "TempHome.h"

#include <QTest>

class TestDepartmentTable : public QObject
{
    Q_OBJECT
private slots:
    void readsCsv()
    {
        // The text mixes what the reader must accept: a header line, a blank line, and CR LF, LF
        // and lone CR line ends. It also has quoted fields holding commas and doubled quotes,
        // blanks around fields, marks written as 1, true or yes, and rows whose later fields are
        // empty or missing, which give false and 0.
        const QByteArray text = "DeptId,DeptName,IsPrintDeptId,IsPrintDeptName,CGST,SGST\r\n"
                                "1,Fruit,1,0,2.5,2.5\r\n"
                                "\r\n"
                                "2,\"Fish, fresh\",true,yes,9,9\n"
                                " 3 , Deli ,,, , \n"
                                "4,\"Say \"\"cheese\"\"\"\r"
                                "5\n";
        const DepartmentTable table = DepartmentTable::fromCsv(text, QStringLiteral("dept.csv"));
        QCOMPARE(table.departments(),
                 (QList<Department> { { 1, "Fruit", true, false, 2.5, 2.5 },
                                      { 2, "Fish, fresh", true, true, 9, 9 },
                                      { 3, "Deli", false, false, 0, 0 },
                                      { 4, "Say \"cheese\"", false, false, 0, 0 },
                                      { 5, "", false, false, 0, 0 } }));
        QCOMPARE(table.find(2)->DeptName, QByteArray("Fish, fresh"));
        QVERIFY(!table.find(6));
    }

    void faultsNameLineAndValue_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        // Line numbers count from 1 and include the header line.
        QTest::newRow("number") << QByteArray("1,a\nx2,b\n") << 2 << QByteArray("sDeptBadNumber") << QByteArray("x2");
        QTest::newRow("negative number") << QByteArray("-1,a\n") << 1 << QByteArray("sDeptBadNumber") << QByteArray("-1");
        QTest::newRow("name of 15 bytes") << QByteArray("DeptId\n1,abcdefghijklmno\n") << 2 << QByteArray("sDeptNameTooLong")
                                          << QByteArray("abcdefghijklmno");
        QTest::newRow("print mark") << QByteArray("1,a,2\n") << 1 << QByteArray("sDeptBadFlag") << QByteArray("2");
        QTest::newRow("rate above 100") << QByteArray("1,a,0,0,101\n") << 1 << QByteArray("sDeptBadRate") << QByteArray("101");
        // A quoted 7,5 is read as one field and rejected, so a comma does not work as a decimal
        // separator.
        QTest::newRow("rate with a comma") << QByteArray("1,a,0,0,0,\"7,5\"\n") << 1 << QByteArray("sDeptBadRate") << QByteArray("7,5");
        QTest::newRow("seven fields") << QByteArray("1,a,0,0,0,0,x\n") << 1 << QByteArray("sDeptTooManyFields") << QByteArray("x");
        // An unclosed quote reports the whole line as the value.
        QTest::newRow("open quote") << QByteArray("1,\"a\n") << 1 << QByteArray("sDeptOpenQuote") << QByteArray("1,\"a");
        // A repeated number is reported on the line of its second use.
        QTest::newRow("number twice") << QByteArray("1,a\n2,b\n1,c\n") << 3 << QByteArray("sDeptTwice") << QByteArray("1");
    }
    void faultsNameLineAndValue()
    {
        QFETCH(QByteArray, text);
        try {
            DepartmentTable::fromCsv(text, QStringLiteral("dept.csv"));
            QFAIL("the fault was not found");
        } catch (const SalesFileError& e) {
            QCOMPARE(e.file(), QStringLiteral("dept.csv"));
            QTEST(int(e.line()), "line");
            QTEST(e.key(), "key");
            QTEST(e.value(), "value");
        }
    }

    // The saved table comes back as it was, and its CSV reads back into the same table.
    void savedAndExported()
    {
        TempHome home;
        const QString path = home.file(QStringLiteral("DB/DeptSet.db"));
        // A file that does not exist yet loads as an empty table.
        QVERIFY(DepartmentTable::load(path).departments().isEmpty());
        // The second name holds a comma and quotes, so the CSV round trip has to quote it and
        // double its quotes.
        const DepartmentTable table({ { 1, "Fruit", true, false, 2.5, 7 }, { 20, "Fish, \"fresh\"", false, true, 0, 0.125 } });
        table.save(path);
        const DepartmentTable loaded = DepartmentTable::load(path);
        QCOMPARE(loaded.departments(), table.departments());
        QCOMPARE(DepartmentTable::fromCsv(loaded.toCsv(), QStringLiteral("x.csv")).departments(), table.departments());
        QVERIFY(loaded.toCsv().startsWith("DeptId,DeptName,IsPrintDeptId,IsPrintDeptName,CGST,SGST\r\n1,Fruit,1,0,2.5,7\r\n"));

        // Saving again replaces the earlier rows instead of adding to them.
        DepartmentTable({ { 3, "Deli", false, false, 0, 0 } }).save(path);
        QCOMPARE(DepartmentTable::load(path).departments(), (QList<Department> { { 3, "Deli", false, false, 0, 0 } }));
    }

    void damagedSettingsFile()
    {
        TempHome home;
        // Text repeated 50 times is not a database, so load throws SalesFileError instead of
        // returning an empty table.
        home.write(QStringLiteral("DB/DeptSet.db"), QByteArray("not a database at all, just some text").repeated(50));
        QVERIFY_THROWS_EXCEPTION(SalesFileError, DepartmentTable::load(home.file(QStringLiteral("DB/DeptSet.db"))));
    }
};

QTEST_GUILESS_MAIN(TestDepartmentTable)
#include "tst_departmenttable.moc"
