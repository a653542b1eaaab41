/*
 * Exercises SalesDatabase against real SQLite files in a temporary home, reading results through a
 * separate read-only connection so each check sees what is in the file. Batches of raw records go
 * in through store(). It writes Sales rows, plus SalesMaster rows for Singapore ticket totals, and
 * keeps a per-scale journal so records read again are not stored twice. Its StoredBatch result
 * names what stays pending until delivered() is called. purge() removes old rows but keeps rows
 * still pending, rows the shop server or central outbox has not had, and the newest row. Schema
 * creation and the upgrade of older files are checked first.
 */
#include "SaleRecordBytes.h"

#include "sales/AccountFiles.h"
#include "sales/AccountTime.h"
#include "sales/DepartmentTable.h"
#include "sales/SalesDatabase.h"
#include "sales/central/CentralColumns.h"
#include "sales/central/CentralOutbox.h"

#include "TempHome.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QTest>

namespace {

// A record of the standard layout sold at the given time, with its PLU number and name.
QByteArray sale(int plu, const QByteArray& name, const QDateTime& when = QDateTime(QDate(2024, 3, 15), QTime(14, 35)))
{
    // Packs two decimal digits into one BCD byte: 35 becomes 0x35.
    auto bcd = [](int v) { return static_cast<char>((v / 10) << 4 | v % 10); };
    const QDate d = when.date();
    const QTime t = when.time();
    // Month, day, hour, minute, a zero seconds byte and the year's last two digits, the Standard
    // date order.
    const char time[6] = { bcd(d.month()), bcd(d.day()), bcd(t.hour()), bcd(t.minute()), 0, bcd(d.year() % 100) };
    // Six BCD digits of the PLU: 7 gives 00 00 07.
    const char lfcode[3] = { bcd(plu / 10000 % 100), bcd(plu / 100 % 100), bcd(plu % 100) };
    // The same time goes to the sale time at 18 and the online time at 25, so both columns hold
    // it.
    return appleRecord().at(3, QByteArrayView(lfcode, 3)).at(18, QByteArrayView(time, 6)).at(25, QByteArrayView(time, 6)).name(name).bytes;
}

UploadBatch batchOf(const QByteArray& scaleId, const QList<QByteArray>& records, quint32 firstPlace = 0, AccountLayout layout = AccountLayout::Standard)
{
    UploadBatch batch;
    batch.ScaleId = scaleId;
    batch.layout = layout;
    for (qsizetype i = 0; i < records.size(); ++i)
        batch.add(firstPlace + static_cast<quint32>(i), records.at(i));
    return batch;
}

// What another program sees in the file: one text per row of the query.
QStringList rows(const QString& path, const char* sql)
{
    // A separate read-only connection, so the results are what was written to the file.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, sql);
    QStringList result;
    while (query.executeStep()) {
        QStringList fields;
        for (int i = 0; i < query.getColumnCount(); ++i)
            fields.append(query.getColumn(i).isNull() ? QStringLiteral("null") : QString::fromLatin1(query.getColumn(i).getText()));
        result.append(fields.join(QLatin1Char('|')));
    }
    return result;
}

int count(const QString& path, const char* table)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    return db.execAndGet(std::string("select count(*) from ") + table).getInt();
}

// The Sales table as an older file has it: 14 columns, ending at Clerk.
const char OldSales[] = "CREATE TABLE Sales(ID INTEGER PRIMARY KEY, ScaleId varchar(30) NULL, User integer, Lfcode integer, PluName varchar(40), "
                        "UnitPrice DECIMAL, WeightUnit integer, TotalPrice DECIMAL, Weight DECIMAL, Saletime datetime, OnlineTime datetime, "
                        "rebate integer, quantity integer, Clerk integer)";

} // namespace

class TestSalesDatabase : public QObject
{
    Q_OBJECT
private slots:
    void createsFolderFileAndTables()
    {
        TempHome home;
        const QString path = home.file(QStringLiteral("DB/TESSRA.db"));
        { SalesDatabase db(path); }
        // The DB folder did not exist; opening creates it, the file, six tables and six indexes.
        QCOMPARE(rows(path, "select type, name from sqlite_master where name not like 'sqlite_%' order by name"),
                 (QStringList { QStringLiteral("table|Sales"), QStringLiteral("table|SalesMaster"), QStringLiteral("index|SalesMaster_Saletime"),
                                QStringLiteral("index|SalesMaster_ScaleIp"), QStringLiteral("index|SalesMaster_TickNo"),
                                QStringLiteral("table|SalesOutbox"), QStringLiteral("index|Sales_Saletime"), QStringLiteral("index|Sales_ScaleId"),
                                QStringLiteral("index|Sales_TickNo"), QStringLiteral("table|ShopServerMark"), QStringLiteral("table|UploadJournal"),
                                QStringLiteral("table|WeighUnitTable") }));
        // Unit numbers match the ones the record tests decode, 4 for kg and 6 for lb.
        QCOMPARE(rows(path, "select UnitId, UnitName from WeighUnitTable order by UnitId"),
                 (QStringList { "0|50g", "1|g", "2|10g", "3|100g", "4|kg", "5|oz", "6|lb", "7|500g", "8|600g", "9|pcs(g)", "10|pcs(kg)",
                                "11|pcs(oz)", "12|pcs(lb)" }));
        // The journal mode is stored in the file, so a separate connection reports WAL.
        QCOMPARE(rows(path, "PRAGMA journal_mode"), QStringList { QStringLiteral("wal") });
    }

    // A file of an older version gains the ten later columns once; a second start adds nothing.
    void olderFileGainsTheLaterColumns()
    {
        TempHome home;
        const QString path = home.file(QStringLiteral("DB/TESSRA.db"));
        // An empty file makes the DB folder exist for the old connection, which opens without the
        // create flag.
        home.write(QStringLiteral("DB/TESSRA.db"), {});
        {
            SQLite::Database old(path.toStdString(), SQLite::OPEN_READWRITE);
            old.exec(OldSales);
            old.exec("insert into Sales(ScaleId, PluName) values('10.0.0.2', 'Old')");
        }
        { SalesDatabase db(path); }
        const QStringList columns = rows(path, "select name from pragma_table_info('Sales')");
        // mid(14) skips the 14 old columns; the ten new ones are appended in this order.
        QCOMPARE(columns.mid(14), (QStringList { "PackWeight", "ErrorWeight", "SerialNum", "GstRounding", "DeptId", "CGST", "CGSTMoney", "SGST",
                                                 "SGSTMoney", "TickNo" }));
        const QStringList schema = rows(path, "select sql from sqlite_master where name='Sales'");
        { SalesDatabase again(path); }
        // Reopening leaves the schema text unchanged, so no column is added twice.
        QCOMPARE(rows(path, "select sql from sqlite_master where name='Sales'"), schema);
        // The old row survives the upgrade, with null in the new TickNo column.
        QCOMPARE(rows(path, "select ScaleId, PluName, TickNo from Sales"), QStringList { QStringLiteral("10.0.0.2|Old|null") });
    }

    void unitTableOfThirteenOrMoreIsKept()
    {
        TempHome home;
        const QString path = home.file(QStringLiteral("TESSRA.db"));
        {
            SQLite::Database old(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            old.exec("CREATE TABLE WeighUnitTable(UnitId integer PRIMARY KEY, UnitName varchar(10))");
            // Thirteen custom rows with ids 100 to 112 and none of the standard ids.
            for (int i = 0; i < 13; ++i)
                old.exec("insert into WeighUnitTable values(" + std::to_string(i + 100) + ", 'mine')");
        }
        { SalesDatabase db(path); }
        // With 13 rows the table is left alone, custom names included.
        QCOMPARE(rows(path, "select min(UnitId), count(*) from WeighUnitTable where UnitName='mine'"), QStringList { QStringLiteral("100|13") });

        {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
            // Leaves 6 rows, ids 100 to 105.
            db.exec("delete from WeighUnitTable where UnitId > 105");
        }
        { SalesDatabase db(path); }
        // Below 13 rows the table is rebuilt: 13 rows again, and id 4 is kg.
        QCOMPARE(count(path, "WeighUnitTable"), 13);
        QCOMPARE(rows(path, "select UnitName from WeighUnitTable where UnitId=4"), QStringList { QStringLiteral("kg") });
    }

    // Values as the sale views read them: date-times as text, reals by their general form, texts
    // with their quotes.
    void storedValues()
    {
        TempHome home;
        const QString path = home.file(QStringLiteral("TESSRA.db"));
        SalesDatabase db(path);
        // The name holds both kinds of quote to show they are stored as written.
        db.store(batchOf("10.0.0.2", { sale(7, "Baker's \"best\"") }), {});
        // Prices and weight print as 12.5, 31.25 and 2.5, both date-times as text, and the Kestrel
        // and Singapore columns stay null for a Standard record.
        QCOMPARE(rows(path, "select ScaleId, User, Lfcode, PluName, UnitPrice, WeightUnit, TotalPrice, Weight, Saletime, OnlineTime, rebate, "
                            "quantity, Clerk, typeof(Saletime), PackWeight, TickNo from Sales"),
                 QStringList { QStringLiteral("10.0.0.2|123|7|Baker's \"best\"|12.5|4|31.25|2.5|2024-03-15 14:35:00|2024-03-15 14:35:00|5|1|3|text|null|null") });
    }

    void kestrelRows()
    {
        TempHome home;
        const QString path = home.file(QStringLiteral("TESSRA.db"));
        SalesDatabase db(path);
        SaleRecordBytes r = appleRecord();
        // Kestrel fields: kg unit, pack 1000 and error 50 thousandths at 18, the date at 22,
        // serial 12345 at 28.
        r.byte(15, 0x04).at(18, QByteArray("\x03\xE8\x00\x32", 4)).at(22, QByteArray("\x07\x04\x09\x30\x2A\x24", 6)).at(28, QByteArray("\x30\x39", 2));
        SaleRecordBytes early = r;
        // Zeroing the date makes the copy a record Kestrel does not take.
        early.at(22, QByteArray(6, '\0'));
        const StoredBatch stored = db.store(batchOf("10.0.0.3", { r.bytes, early.bytes }, 0, AccountLayout::Kestrel), {});
        // Only the dated record is stored, and this Kestrel batch yields no account lines and
        // nothing pending.
        QCOMPARE(stored.stored, 1);
        QVERIFY(stored.accountLines.isEmpty());
        QVERIFY(!stored.pending);
        // OnlineTime is null because this layout sets none.
        QCOMPARE(rows(path, "select Saletime, OnlineTime, PackWeight, ErrorWeight, SerialNum, Clerk from Sales"),
                 QStringList { QStringLiteral("2024-07-04 09:30:42|null|1|0.05|12345|0") });
    }

    // A ticket: item rows with their department's tax, then the total's SalesMaster row with the
    // items' weight.
    void singaporeTicket()
    {
        TempHome home;
        const QString path = home.file(QStringLiteral("TESSRA.db"));
        SalesDatabase db(path);
        auto record = [](const QByteArray& plu, quint8 dept, const QByteArray& total, const QByteArray& weight) {
            SaleRecordBytes r = appleRecord();
            // Each record gets the same ticket time and serial 42, plus its own PLU, total, raw
            // weight and department at 30.
            return r.at(3, plu).at(10, total).at(16, weight).at(18, QByteArray("\x03\x15\x14\x35\x07\x24", 6)).at(25, QByteArray("\x00\x2A", 2)).byte(30, dept).bytes;
        };
        const QByteArray taxed = record(QByteArray("\x00\x00\x11", 3), 7, QByteArray("\x00\x00\x00\x10\x05", 5), QByteArray("\x00\x64", 2));
        const QByteArray untaxed = record(QByteArray("\x00\x00\x12", 3), 9, QByteArray("\x00\x00\x00\x02\x00", 5), QByteArray("\x00\xC8", 2));
        QByteArray total = record(QByteArray("\x99\x00\x00", 3), 0, QByteArray("\x00\x00\x00\x12\x05", 5), QByteArray(2, '\0'));
        // The total's tax bytes: binary SGST and CGST of 0x51 = 81 cents each.
        total.replace(6, 4, QByteArray("\x00\x51\x00\x51", 4));
        // Rounding byte 0x82: top bit set, 2 cents, stored as 0.02.
        total[27] = static_cast<char>(0x82);
        // Department 7 carries 2.5 for both taxes; department 9 is not in the table.
        const DepartmentTable departments({ { 7, "Fruit", false, false, 2.5, 2.5 } });
        db.store(batchOf("10.0.0.4", { taxed, untaxed, total }, 0, AccountLayout::Singapore), departments);
        // Only the two items reach Sales: dept 7 gets 2.5% of 10.05 = 0.25125, stored as 0.25 for
        // each tax, and dept 9 gets zero. TickNo joins the date-time 20240315143507 with the
        // serial padded to 00042.
        QCOMPARE(rows(path, "select Lfcode, DeptId, CGST, CGSTMoney, SGST, SGSTMoney, TickNo, OnlineTime, SerialNum from Sales order by ID"),
                 (QStringList { QStringLiteral("11|7|2.5|0.25|2.5|0.25|2024031514350700042|null|42"),
                                QStringLiteral("12|9|0|0|0|0|2024031514350700042|null|42") }));
        // The total goes to SalesMaster with its own tax and rounding amounts and the items' raw
        // weights 100 + 200 summed as 0.3.
        QCOMPARE(rows(path, "select ScaleIp, TickNo, Saletime, TotalMoney, CGSTMoney, SGSTMoney, RoundingMoney, Weight from SalesMaster"),
                 QStringList { QStringLiteral("10.0.0.4|2024031514350700042|2024-03-15 14:35:07|12.05|0.81|0.81|0.02|0.3") });
    }

    // Sales before the cut-off day go at the purge, unless a later step still has to deliver them.
    void purge_data()
    {
        QTest::addColumn<int>("keepDays");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<bool>("kept");
        // With 40 keep days and today 20 June, a sale 41 days back is before the cut-off day and
        // goes; one exactly 40 days back stays even at midnight.
        QTest::newRow("41 days ago") << 40 << 41 << true << false;
        QTest::newRow("39 days ago") << 40 << 39 << true << true;
        QTest::newRow("40 days ago, any time of day") << 40 << 40 << true << true;
        // Undelivered sales stay whatever their age.
        QTest::newRow("41 days ago, not yet in account files") << 40 << 41 << false << true;
        // keepDays 0 turns the purge off.
        QTest::newRow("keep days 0 keeps all") << 0 << 4000 << true << true;
        QTest::newRow("keep days 7") << 7 << 8 << true << false;
    }
    void purge()
    {
        QFETCH(int, keepDays);
        QFETCH(int, daysAgo);
        QFETCH(bool, delivered);
        const QDate today(2024, 6, 20);
        TempHome home;
        const QString path = home.file(QStringLiteral("TESSRA.db"));
        SalesDatabase db(path);
        const StoredBatch stored = db.store(batchOf("10.0.0.2", { sale(1, "Old", QDateTime(today.addDays(-daysAgo), QTime(0, 0))),
                                                                   sale(2, "New", QDateTime(today, QTime(9, 0))) }),
                                            {});
        // A Standard batch leaves something pending; delivered() clears it so that only age
        // decides.
        QVERIFY(stored.pending);
        if (delivered)
            db.delivered({ *stored.pending });
        db.purge(today, keepDays);
        // The new sale always stays, so 2 rows mean the old one was kept.
        QTEST(count(path, "Sales") == 2, "kept");
    }

    // The purge keeps what the shop server and the central store have not had yet, and the
    // newest row, so no row number is given twice (the marks count rows).
    void purgeKeepsWhatOthersWaitFor_data()
    {
        QTest::addColumn<bool>("shopServer");
        QTest::addColumn<int>("shopServerMark");
        QTest::addColumn<int>("centralMark"); // -1: no central store; 0: the store confirmed nothing yet
        QTest::addColumn<QStringList>("left");
        const QStringList newestOnly { QStringLiteral("4") };
        // All four rows are 60 days old and delivered, so only the keeps and the newest-row rule
        // hold any back.
        QTest::newRow("nobody waits: the newest row stays") << false << 0 << -1 << newestOnly;
        // A mark of 1 is ignored while shopServer is false.
        QTest::newRow("exchange off: its mark does not count") << false << 1 << -1 << newestOnly;
        // The shop server's LastId of 2 keeps rows 3 and 4.
        QTest::newRow("the shop server had rows 1 and 2") << true << 2 << -1 << QStringList { "3", "4" };
        QTest::newRow("the shop server had everything") << true << 4 << -1 << newestOnly;
        // A prepared outbox with nothing confirmed keeps every row.
        QTest::newRow("the central store never synced") << false << 0 << 0 << QStringList { "1", "2", "3", "4" };
        QTest::newRow("the central store confirmed row 1") << false << 0 << 1 << QStringList { "2", "3", "4" };
        // Each keep holds rows above its own mark, so the lower mark, the central store's 1,
        // decides.
        QTest::newRow("both wait") << true << 3 << 1 << QStringList { "2", "3", "4" };
    }
    void purgeKeepsWhatOthersWaitFor()
    {
        QFETCH(bool, shopServer);
        QFETCH(int, shopServerMark);
        QFETCH(int, centralMark);
        QFETCH(QStringList, left);
        const QDate today(2024, 6, 20);
        const QDateTime old(today.addDays(-60), QTime(10, 0));
        TempHome home;
        const QString path = home.file(QStringLiteral("TESSRA.db"));
        SalesDatabase db(path);
        const StoredBatch stored =
            db.store(batchOf("10.0.0.2", { sale(1, "A", old), sale(2, "B", old), sale(3, "C", old), sale(4, "D", old) }), {});
        db.delivered({ *stored.pending });
        SalesPurgeKeeps keeps;
        keeps.shopServer = shopServer;
        {
            SQLite::Database other(path.toStdString(), SQLite::OPEN_READWRITE);
            // ShopServerMark is set directly through a second connection.
            other.exec("update ShopServerMark set LastId=" + std::to_string(shopServerMark));
            if (centralMark >= 0) {
                // prepare() alone leaves the central store with nothing confirmed; confirm() then
                // moves its sales mark to centralMark.
                keeps.centralTarget = "head-office|7";
                CentralOutbox::prepare(other);
                if (centralMark > 0)
                    CentralOutbox::confirm(other, keeps.centralTarget, CentralTables::sales(), centralMark);
            }
        }
        db.purge(today, 40, keeps);
        QCOMPARE(rows(path, "select ID from Sales order by ID"), left);
    }

    void ticketsArePurged()
    {
        TempHome home;
        const QString path = home.file(QStringLiteral("TESSRA.db"));
        SalesDatabase db(path);
        SaleRecordBytes total = appleRecord();
        // A Singapore ticket total dated 1 January 2024 10:00, stored once for each of two scales.
        total.at(3, QByteArray("\x99\x00\x00", 3)).at(18, QByteArray("\x01\x01\x10\x00\x00\x24", 6));
        db.store(batchOf("10.0.0.4", { total.bytes }, 0, AccountLayout::Singapore), {});
        db.store(batchOf("10.0.0.5", { total.bytes }, 0, AccountLayout::Singapore), {});
        // On 10 February the 40-day cut-off is 1 January, so rows of that day stay and nothing is
        // removed.
        QCOMPARE(db.purge(QDate(2024, 2, 10), 40), 0);
        // The newer of the two stays, as the newest row always does.
        QCOMPARE(db.purge(QDate(2024, 2, 11), 40), 1);
        // Of the two SalesMaster rows, one is left.
        QCOMPARE(count(path, "SalesMaster"), 1);
    }

    // The journal: records read again because the scale was not cleared are not stored twice;
    // sales that are merely alike are.
    void exactlyOnce_data()
    {
        QTest::addColumn<QList<QByteArray>>("first");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<QList<QByteArray>>("second");
        QTest::addColumn<quint32>("secondPlace");
        QTest::addColumn<int>("storedBefore");
        QTest::addColumn<int>("stored");
        const QByteArray a = sale(1, "Apple");
        const QByteArray b = sale(2, "Pear");
        const QByteArray c = sale(3, "Plum");
        using L = QList<QByteArray>;
        // Same bytes at the same places: the journal counts both as stored before.
        QTest::newRow("read again, not cleared") << L { a, b } << false << L { a, b } << 0u << 2 << 0;
        QTest::newRow("read again with a new sale") << L { a, b } << false << L { a, b, c } << 0u << 2 << 1;
        // Identical sales in one read are both stored the first time, since the journal goes by
        // place.
        QTest::newRow("identical sales in one read") << L { a, a } << false << L { a, a } << 0u << 2 << 0;
        QTest::newRow("one more identical sale") << L { a, a } << false << L { a, a, a } << 0u << 2 << 1;
        // forgetUpload drops the scale's journal, so the same bytes count as new.
        QTest::newRow("after the clear, the same sale again") << L { a } << true << L { a } << 0u << 0 << 1;
        // A different first record means the scale was cleared since the last read, so nothing
        // counts as stored before.
        QTest::newRow("cleared unconfirmed, new sales") << L { a, b } << false << L { c } << 0u << 0 << 1;
        QTest::newRow("cleared unconfirmed, other head") << L { a, b } << false << L { b, a, c } << 0u << 0 << 3;
        // The same bytes at place 10 instead of 0 are new sales.
        QTest::newRow("same bytes, pages moved on") << L { a, b } << false << L { a, b } << 10u << 0 << 2;
        QTest::newRow("nothing read, nothing left") << L {} << false << L { a } << 0u << 0 << 1;
    }
    void exactlyOnce()
    {
        QFETCH(QList<QByteArray>, first);
        QFETCH(bool, cleared);
        QFETCH(QList<QByteArray>, second);
        QFETCH(quint32, secondPlace);
        QFETCH(int, storedBefore);
        QFETCH(int, stored);
        TempHome home;
        const QString path = home.file(QStringLiteral("TESSRA.db"));
        SalesDatabase db(path);
        // The first read stores every record.
        QCOMPARE(db.store(batchOf("10.0.0.2", first), {}).stored, first.size());
        if (cleared)
            db.forgetUpload("10.0.0.2");
        const StoredBatch again = db.store(batchOf("10.0.0.2", second, secondPlace), {});
        QCOMPARE(again.read, second.size());
        QCOMPARE(again.storedBefore, storedBefore);
        QCOMPARE(again.stored, stored);
        QCOMPARE(count(path, "Sales"), first.size() + stored);
        // The first member of the journal entry is the record count of the latest read.
        QCOMPARE(db.journal("10.0.0.2")->first, second.size());
    }

    void journalIsPerScale()
    {
        TempHome home;
        SalesDatabase db(home.file(QStringLiteral("TESSRA.db")));
        db.store(batchOf("10.0.0.2", { sale(1, "Apple") }), {});
        QCOMPARE(db.store(batchOf("10.0.0.3", { sale(1, "Apple") }), {}).stored, 1);
        db.forgetUpload("10.0.0.2");
        // Forgetting one scale leaves the other scale's journal in place.
        QVERIFY(!db.journal("10.0.0.2"));
        QVERIFY(db.journal("10.0.0.3"));
    }

    // A batch that fails part way stores nothing: no row, no journal, nothing pending.
    void failedBatchStoresNothing()
    {
        TempHome home;
        const QString path = home.file(QStringLiteral("TESSRA.db"));
        SalesDatabase db(path);
        db.store(batchOf("10.0.0.2", { sale(1, "Apple") }), {});
        {
            SQLite::Database other(path.toStdString(), SQLite::OPEN_READWRITE);
            // A trigger added on a second connection aborts the insert of the third record.
            other.exec("CREATE TRIGGER refuse BEFORE INSERT ON Sales WHEN NEW.PluName='Boom' BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        }
        const QList<QByteArray> records { sale(1, "Apple"), sale(2, "Pear"), sale(3, "Boom") };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, db.store(batchOf("10.0.0.2", records), {}));
        // The two records inserted before the failure are rolled back with it, and the journal and
        // pending list still show only the first batch.
        QCOMPARE(count(path, "Sales"), 1);
        QCOMPARE(db.journal("10.0.0.2")->first, 1);
        QCOMPARE(db.pendingAccounts().size(), 1);
    }

    // Sales that never reached a finished run's account files come back with the lines they were
    // stored with, until they are delivered.
    void pendingAccountLines()
    {
        TempHome home;
        const QString path = home.file(QStringLiteral("TESSRA.db"));
        SalesDatabase db(path);
        // The zero slot is blank, so two of the three records are stored.
        const StoredBatch first = db.store(batchOf("10.0.0.2", { sale(1, "Apple"), QByteArray(128, '\0'), sale(2, "Pear") }), {});
        // The scale id need not be an address.
        const StoredBatch second = db.store(batchOf("30001", { sale(3, "Plum") }), {});
        QCOMPARE(first.stored, 2);
        QList<PendingAccounts> pending = db.pendingAccounts();
        QCOMPARE(pending.size(), 2);
        // Pending batches come back in storage order, each naming its rows as store() reported
        // them.
        QCOMPARE(pending.at(0).rows, *first.pending);
        QCOMPARE(pending.at(1).rows.scaleId, QByteArray("30001"));
        for (int i = 0; i < 2; ++i) {
            const QList<TNewAccount>& lines = i == 0 ? first.accountLines : second.accountLines;
            QCOMPARE(pending.at(i).accounts.size(), lines.size());
            for (qsizetype k = 0; k < lines.size(); ++k) {
                // Lines rebuilt from the database must print the same as those store() returned,
                // in both text and sheet form.
                QCOMPARE(AccountFiles::textLine(pending.at(i).accounts.at(k), 2), AccountFiles::textLine(lines.at(k), 2));
                QCOMPARE(AccountFiles::sheetLine(pending.at(i).accounts.at(k), 2), AccountFiles::sheetLine(lines.at(k), 2));
            }
        }
        // Delivering the first batch leaves only the second pending.
        db.delivered({ *first.pending });
        pending = db.pendingAccounts();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.at(0).rows, *second.pending);
    }
};

QTEST_GUILESS_MAIN(TestSalesDatabase)
#include "tst_salesdatabase.moc"
