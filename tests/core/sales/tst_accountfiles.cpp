/*
 * Tests AccountFiles, which turns decoded sale records into tab-separated lines for salelist.txt
 * and salelist.xls. apple() decodes the standard record from SaleRecordBytes and adds a scale id,
 * and Header is the first line both files must start with. textLine writes times as 14 digits
 * while sheetLine writes them as date and time text. append adds a block of records to both files
 * under one header, and startRun deletes both files.
 */
#include "SaleRecordBytes.h"

#include "sales/AccountFiles.h"
#include "sales/AccountTime.h"
#include "sales/SaleRecord.h"

#include "TempHome.h"

#include <QDir>
#include <QTest>

namespace {

TNewAccount apple()
{
    TNewAccount a = SaleRecord::decode(appleRecord().bytes, AccountLayout::Standard, {});
    a.ScaleId = "192.168.1.7";
    return a;
}

const QByteArray Header = "ScaleId       \tUser \tLF     \tPluName        \tUtPric\tWeiUt\tTotPric\tWeight\tSaleTime\tRebate\tLinTime\tQuanti\tClerk\r\n";

} // namespace

class TestAccountFiles : public QObject
{
    Q_OBJECT
private slots:
    void headerLine() { QCOMPARE(AccountFiles::headerLine(), Header); }

    void lines()
    {
        // The 2 is the number of price decimals. The weight 2.5 is padded to six characters with a
        // leading space.
        QCOMPARE(AccountFiles::textLine(apple(), 2), QByteArray("192.168.1.7\t123\t1234\tApple\t12.50\t4\t31.25\t 2.500\t20240315143500\t5\t20240315143600\t1\t3\r\n"));
        QCOMPARE(AccountFiles::sheetLine(apple(), 2),
                 QByteArray("192.168.1.7\t123\t1234\tApple\t12.50\t4\t31.25\t 2.500\t2024-03-15 14:35:00\t5\t2024-03-15 14:36:00\t1\t3\r\n"));
    }

    // The columns that follow the settings and the unit: price decimals, the unit as one hex
    // digit, the weight in the unit's format (counted units without decimals), a missing date.
    void columns_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("weight");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("onlineTime");
        QTest::addColumn<QByteArray>("expected");
        // A weight of 250 in unit 1 prints as 250, right-aligned in six characters. An OnlineTime
        // of 0 prints as 18991230000000.
        QTest::newRow("g") << 1 << 250.0 << 2 << 0.0 << QByteArray("12.50\t1\t31.25\t   250\t20240315143500\t5\t18991230000000");
        QTest::newRow("oz") << 5 << 12.5 << 2 << 0.0 << QByteArray("12.50\t5\t31.25\t  12.5\t20240315143500\t5\t18991230000000");
        // Unit 12 prints as the hex digit C. Counted units round half to even, so 2.5 gives 2 and
        // 3.5 gives 4.
        QTest::newRow("pcs(lb) as hex C, no decimals") << 12 << 2.5 << 2 << 0.0 << QByteArray("12.50\tC\t31.25\t2\t20240315143500\t5\t18991230000000");
        QTest::newRow("pcs(g) rounds to even") << 9 << 3.5 << 2 << 0.0 << QByteArray("12.50\t9\t31.25\t4\t20240315143500\t5\t18991230000000");
        // With no decimals, 12.50 and 31.25 become 12 and 31. With one decimal, they become 12.5
        // and 31.2.
        QTest::newRow("no price decimals") << 4 << 2.5 << 0 << 0.0 << QByteArray("12\t4\t31\t 2.500\t20240315143500\t5\t18991230000000");
        QTest::newRow("one price decimal") << 4 << 2.5 << 1 << 0.0 << QByteArray("12.5\t4\t31.2\t 2.500\t20240315143500\t5\t18991230000000");
    }
    void columns()
    {
        QFETCH(int, unit);
        QFETCH(double, weight);
        QFETCH(int, decimals);
        QFETCH(double, onlineTime);
        TNewAccount a = apple();
        a.WeightUnit = unit;
        a.Weight = weight;
        a.OnlineTime = onlineTime;
        const QList<QByteArray> fields = AccountFiles::textLine(a, decimals).split('\t');
        // Fields 4 to 10 run from the unit price to the online time, and they are compared joined
        // by tabs.
        QTEST(fields.mid(4, 7).join('\t'), "expected");
    }

    // The name loses its blanks around it; a TAB or line end inside it would break the columns.
    void nameColumn()
    {
        TNewAccount a = apple();
        a.PluName = "  Kiwi\tgold\r\n1\t ";
        const QList<QByteArray> fields = AccountFiles::textLine(a, 2).split('\t');
        QCOMPARE(fields.size(), 13);
        // After trimming, the name is Kiwi, TAB, gold, CR, LF, 1. Each TAB, CR and LF then becomes
        // a space, which leaves two spaces before the 1, and the line keeps its 13 fields.
        QCOMPARE(fields.at(3), QByteArray("Kiwi gold  1"));
    }

    void appendsBlocksUnderOneHeader()
    {
        TempHome home;
        AccountFiles files(home.path(), 2);
        QString error;
        QVERIFY2(files.append({ apple() }, &error), qPrintable(error));
        TNewAccount second = apple();
        second.ScaleId = "30001";
        QVERIFY2(files.append({ second, apple() }, &error), qPrintable(error));
        // The header appears only once, and the second block follows the first in record order.
        QCOMPARE(home.read(QStringLiteral("salelist.txt")),
                 Header + AccountFiles::textLine(apple(), 2) + AccountFiles::textLine(second, 2) + AccountFiles::textLine(apple(), 2));
        QCOMPARE(home.read(QStringLiteral("salelist.xls")),
                 Header + AccountFiles::sheetLine(apple(), 2) + AccountFiles::sheetLine(second, 2) + AccountFiles::sheetLine(apple(), 2));

        QVERIFY(files.startRun(&error));
        QVERIFY(!QFile::exists(home.file(QStringLiteral("salelist.txt"))));
        QVERIFY(!QFile::exists(home.file(QStringLiteral("salelist.xls"))));
    }

    void filesOfAnyCaseAreUsed()
    {
        TempHome home;
        // An existing file in other letter case that already has a header is appended to. No
        // lower-case file is created beside it, and no second header is added.
        home.write(QStringLiteral("SaleList.TXT"), Header);
        AccountFiles files(home.path(), 2);
        QString error;
        QVERIFY(files.append({ apple() }, &error));
        QCOMPARE(home.read(QStringLiteral("SaleList.TXT")), Header + AccountFiles::textLine(apple(), 2));
        QVERIFY(files.startRun(&error));
        QVERIFY(!QFile::exists(home.file(QStringLiteral("SaleList.TXT"))));
    }

    // A block that cannot be written whole leaves both files as they were, so a scale whose lines
    // failed never has part of them in the files.
    void failedBlockLeavesNothing()
    {
        TempHome home;
        AccountFiles files(home.path(), 2);
        QString error;
        QVERIFY(files.append({ apple() }, &error));
        const QByteArray before = home.read(QStringLiteral("salelist.txt"));
        QVERIFY(QFile::remove(home.file(QStringLiteral("salelist.xls"))));
        // A directory in place of salelist.xls makes the write to that file fail.
        QVERIFY(QDir().mkdir(home.file(QStringLiteral("salelist.xls"))));
        QVERIFY(!files.append({ apple(), apple() }, &error));
        QVERIFY(error.contains(QStringLiteral("salelist.xls")));
        QCOMPARE(home.read(QStringLiteral("salelist.txt")), before);
    }
};

QTEST_GUILESS_MAIN(TestAccountFiles)
#include "tst_accountfiles.moc"
