/*
 * Runs the sales views end to end. insertSales fills DB/TESSRA.db; SaleReader runs the statements
 * that SaleQuery builds from a view and a SaleFilter; SaleGridModel pages, groups, sorts and
 * totals the rows for a grid; GridFieldConfig keeps each view's column choices in an ini file; and
 * SaleExport writes the rows as text, HTML, XML or a workbook. Most tests use shopDay, whose rows
 * get IDs 1 to 5 in order, and the 2024-03-15 filter from day(). The workbook tests read the file
 * back with external tools, so the check does not go through the code that wrote it.
 */
#include "SalesFixture.h"

#include "config/IniFile.h"
#include "sales/GridFieldConfig.h"
#include "sales/SaleExport.h"
#include "sales/SaleGridModel.h"
#include "sales/SaleReader.h"

#include "TempHome.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QXmlStreamReader>

#include <sqlite3.h>

namespace {

SaleFilter day()
{
    // The tests take from and to as the day's bounds; both 00:00:00 and 23:59:59 fall inside them.
    return SaleFilter::today(QDate(2024, 3, 15));
}

// Three scales, two of them in 192.168.0.x, sold through the day of 2024-03-15 and one the day
// after.
QList<SaleFixtureRow> shopDay()
{
    QList<SaleFixtureRow> rows;
    // Fields left unset keep SaleFixtureRow's defaults.
    const auto row = [](const char* scale, int lfcode, const char* name, double total, double weight, const char* time, int quantity) {
        SaleFixtureRow r;
        r.scale = scale;
        r.lfcode = lfcode;
        r.name = name;
        r.total = total;
        r.weight = weight;
        r.saletime = time;
        r.quantity = quantity;
        return r;
    };
    rows << row("192.168.0.2", 10, "Apple", 2.5, 1.0, "2024-03-15 00:00:00", 1);
    rows << row("192.168.0.2", 20, "Pear", 3.25, 1.3, "2024-03-15 09:30:10", 2);
    rows << row("192.168.0.3", 10, "Apple", 5.0, 2.0, "2024-03-15 12:00:00", 1);
    rows << row("10.0.0.7", 30, "Big apple", 7.75, 3.1, "2024-03-15 23:59:59", 4);
    rows << row("10.0.0.7", 30, "Big apple", 1.0, 0.4, "2024-03-16 00:00:00", 1);
    return rows;
}

QList<qint64> ids(SaleReader& reader, const SaleQuery& query)
{
    QList<qint64> result;
    // Finds the ID column by its index in the view definition and lists the IDs in the order the
    // query returns its rows.
    const int id = query.definition().indexOf("ID");
    const SaleRows rows = reader.rows(query.rows({}));
    for (qsizetype row = 0; row < rows.size(); ++row)
        result << rows.value(row, id).integer;
    return result;
}

QStringList fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Splits on CRLF only and drops empty pieces; an unreadable file gives an empty list.
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

class TestSaleViews : public QObject
{
    Q_OBJECT

private slots:
    void detailFilter_data();
    void detailFilter();
    void kestrelStatusAndWeighing_data();
    void kestrelStatusAndWeighing();
    void gstTotals();
    void groupedModel();
    void pagesThroughManyRows();
    void keptStatementsRunAgainAndNested();
    void columnChoicePerView();
    void textExports();
    void cancelledExportLeavesNothing();
    void workbookOpensInSpreadsheet();
    void workbookGoesOnOnFurtherSheets();
};

void TestSaleViews::detailFilter_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QByteArray>("scale");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QList<qint64>>("expected");

    const QDateTime from = day().from;
    const QDateTime to = day().to;
    QTest::newRow("the whole day, both ends included") << from << to << QByteArray() << QString() << QString() << QByteArray() << QList<qint64> { 1, 2, 3, 4 };
    // Bounds given the wrong way round match nothing; they are not swapped.
    QTest::newRow("end before start") << to << from << QByteArray() << QString() << QString() << QByteArray() << QList<qint64> {};
    QTest::newRow("a part of the address") << from << to << QByteArray("192.168") << QString() << QString() << QByteArray() << QList<qint64> { 1, 2, 3 };
    // With only the first PLU bound set there is no PLU filter, so all four rows come back, not
    // just those from PLU 20 up.
    QTest::newRow("one LFCode field is ignored") << from << to << QByteArray() << QStringLiteral("20") << QString() << QByteArray() << QList<qint64> { 1, 2, 3, 4 };
    // Both bounds are included: PLUs 10 and 20 are in, 30 is out.
    QTest::newRow("a PLU number range") << from << to << QByteArray() << QStringLiteral("10") << QStringLiteral("20") << QByteArray() << QList<qint64> { 1, 2, 3 };
    // "apple" finds both Apple and Big apple, so the name match ignores case.
    QTest::newRow("a part of the name") << from << to << QByteArray() << QString() << QString() << QByteArray("apple") << QList<qint64> { 1, 3, 4 };
    // The quoted text is matched literally as part of a name: it finds nothing and widens nothing.
    QTest::newRow("a quote in the name is a value") << from << to << QByteArray() << QString() << QString() << QByteArray("' or 1=1 --") << QList<qint64> {};
}

void TestSaleViews::detailFilter()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QByteArray, scale);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QByteArray, name);
    QFETCH(QList<qint64>, expected);

    TempHome home;
    insertSales(home.file(QStringLiteral("DB/TESSRA.db")), shopDay());
    SaleReader reader(home.file(QStringLiteral("DB/TESSRA.db")));
    SaleFilter filter;
    filter.from = from;
    filter.to = to;
    filter.scale = scale;
    filter.lfcodeFirst = first;
    filter.lfcodeLast = last;
    filter.pluName = name;
    // The Standard and Singapore views must filter alike, and the count in the totals must equal
    // the rows returned.
    for (SaleView view : { SaleView::Standard, SaleView::Singapore }) {
        const SaleQuery query(view, filter);
        QCOMPARE(ids(reader, query), expected);
        QCOMPARE(reader.totals(query.totals({})).count, expected.size());
    }
}

void TestSaleViews::kestrelStatusAndWeighing_data()
{
    QTest::addColumn<int>("weighing");
    QTest::addColumn<QList<qint64>>("expected");
    QTest::newRow("all") << int(SaleFilter::Weighing::All) << QList<qint64> { 1, 2, 3, 4 };
    QTest::newRow("weight error") << int(SaleFilter::Weighing::ErrorWeight) << QList<qint64> { 1, 3 };
    QTest::newRow("normal") << int(SaleFilter::Weighing::Normal) << QList<qint64> { 2, 4 };
}

void TestSaleViews::kestrelStatusAndWeighing()
{
    QFETCH(int, weighing);
    QFETCH(QList<qint64>, expected);

    QList<SaleFixtureRow> rows = shopDay().mid(0, 4);
    rows[0].packWeight = 0.0; // no pack weight: abnormal whatever the weight
    rows[0].errorWeight = 5.0;
    rows[1].packWeight = 1.25; // 1.3 within 1.25 +- 0.05
    rows[1].errorWeight = 0.05;
    rows[2].packWeight = 1.5; // 2.0 above 1.5 + 0.1
    rows[2].errorWeight = 0.1;
    rows[3].packWeight = 3.1; // exactly the pack weight
    rows[3].errorWeight = 0.0;
    TempHome home;
    insertSales(home.file(QStringLiteral("DB/TESSRA.db")), rows);
    auto reader = std::make_shared<SaleReader>(home.file(QStringLiteral("DB/TESSRA.db")));
    SaleFilter filter = day();
    filter.weighing = static_cast<SaleFilter::Weighing>(weighing);
    filter.scale = "nothing matches"; // the Kestrel view has no scale field
    QCOMPARE(ids(*reader, SaleQuery(SaleView::Kestrel, filter)), expected);

    filter.weighing = SaleFilter::Weighing::All;
    SaleGridModel model(reader);
    model.setQuery(SaleQuery(SaleView::Kestrel, filter));
    model.waitForTotals();
    // Model columns are view columns shifted by one, because column 0 holds the row indicator;
    // sumText, by contrast, takes the view's own index.
    const int status = saleView(SaleView::Kestrel).indexOf("Status") + 1;
    const QStringList expectedStatus { QStringLiteral("sAbnormal"), QStringLiteral("sNormal"), QStringLiteral("sAbnormal"), QStringLiteral("sNormal") };
    for (int row = 0; row < 4; ++row) {
        const QModelIndex index = model.index(row, status);
        // Without a language file the texts are their keys.
        QCOMPARE(index.data().toString(), expectedStatus.at(row));
        // Only abnormal statuses get a foreground colour.
        QCOMPARE(index.data(Qt::ForegroundRole).isValid(), expectedStatus.at(row) == QLatin1String("sAbnormal"));
    }
    // Sums the pack weights of all four rows: 0 + 1.25 + 1.5 + 3.1 = 5.85, shown with three
    // decimals.
    QCOMPARE(model.sumText(model.totals(), saleView(SaleView::Kestrel).indexOf("PackWeight")), QStringLiteral("5.850"));
}

void TestSaleViews::gstTotals()
{
    TempHome home;
    const QString path = home.file(QStringLiteral("DB/TESSRA.db"));
    // Builds the database file before the raw insert below uses its SalesMaster table; the
    // temporary is destroyed at once.
    SalesDatabase { path };
    {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        db.exec("insert into SalesMaster(ScaleIp,TickNo,Saletime,TotalMoney,CGSTMoney,SGSTMoney,RoundingMoney,Weight) values"
                "('192.168.0.2','2024031510000000001','2024-03-15 10:00:00',10.5,0.47,0.47,0.01,1.5),"
                "('192.168.0.3','2024031511000000002','2024-03-15 11:00:00',-1234.5,null,0,-0.02,-2),"
                "('10.0.0.7','2024031512000000003','2024-03-15 12:00:00',1,0,0,0,0)");
    }
    auto reader = std::make_shared<SaleReader>(path);
    SaleFilter filter = day();
    filter.scale = "192.168";
    SaleGridModel model(reader);
    model.setQuery(SaleQuery(SaleView::GstTotal, filter));
    model.waitForTotals();
    // The 192.168 filter keeps two of the three masters.
    QCOMPARE(model.rowCount(), 2);
    const SaleViewDefinition& view = saleView(SaleView::GstTotal);
    const auto cell = [&](int row, const char* field) { return model.index(row, view.indexOf(field) + 1).data().toString(); };
    // AfterTaxAmount is 10.5 + 0.47 + 0.47 = 11.44, and PayMoney adds the 0.01 rounding to make
    // 11.45.
    QCOMPARE(cell(0, "AfterTaxAmount"), QStringLiteral("11.44"));
    QCOMPARE(cell(0, "PayMoney"), QStringLiteral("11.45"));
    QCOMPARE(cell(1, "TotalMoney"), QStringLiteral("-1,234.50"));
    QCOMPARE(cell(1, "AfterTaxAmount"), QStringLiteral("-1,234.50")); // a missing CGST counts as 0
    QCOMPARE(cell(1, "Weight"), QStringLiteral("-2.000"));
    // The ScaleIp sum is the row count, 2. The PayMoney sum is 11.45 + (-1234.5 - 0.02) =
    // -1223.07, and unlike the cells it has no thousands separator.
    QCOMPARE(model.sumText(model.totals(), view.indexOf("ScaleIp")), QStringLiteral("2"));
    QCOMPARE(model.sumText(model.totals(), view.indexOf("PayMoney")), QStringLiteral("-1223.07"));
}

void TestSaleViews::groupedModel()
{
    TempHome home;
    insertSales(home.file(QStringLiteral("DB/TESSRA.db")), shopDay());
    auto reader = std::make_shared<SaleReader>(home.file(QStringLiteral("DB/TESSRA.db")));
    SaleGridModel model(reader);
    QSignalSpy totalsArrived(&model, &SaleGridModel::totalsChanged);
    model.setQuery(SaleQuery(SaleView::Standard, day()));
    // Totals come later than the rows, so the spy waits for totalsChanged before the sums are
    // checked.
    QVERIFY(totalsArrived.wait());
    const SaleViewDefinition& view = saleView(SaleView::Standard);
    const int scale = view.indexOf("ScaleId");
    const int lfcode = view.indexOf("Lfcode");
    // scale and lfcode are view indexes for setGrouping and sumText; weight and total are model
    // columns, shifted by one.
    const int weight = view.indexOf("Weight") + 1;
    const int total = view.indexOf("TotalPrice") + 1;

    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.index(2, 0).data().toInt(), 3); // the row indicator counts from 1
    // The ScaleId sum counts the rows, 4. Weight is 1.0 + 1.3 + 2.0 + 3.1 = 7.400, price is 2.5 +
    // 3.25 + 5.0 + 7.75 = 18.50, and quantity is 1 + 2 + 1 + 4 = 8.
    QCOMPARE(model.sumText(model.totals(), scale), QStringLiteral("4"));
    QCOMPARE(model.sumText(model.totals(), view.indexOf("Weight")), QStringLiteral("7.400"));
    QCOMPARE(model.sumText(model.totals(), view.indexOf("TotalPrice")), QStringLiteral("18.50"));
    QCOMPARE(model.sumText(model.totals(), view.indexOf("quantity")), QStringLiteral("8"));

    model.setGrouping({ scale, lfcode });
    QCOMPARE(model.rowCount(), 3); // 10.0.0.7, 192.168.0.2, 192.168.0.3
    const QModelIndex second = model.index(1, 0);
    QVERIFY(model.isGroup(second));
    QCOMPARE(second.data().toString(), QStringLiteral("ScaleId : 192.168.0.2"));
    // A group row shows its children's sums: weight 1.0 + 1.3 = 2.300 and price 2.5 + 3.25 = 5.75.
    QCOMPARE(model.index(1, weight).data().toString(), QStringLiteral("2.300"));
    QCOMPARE(model.index(1, total).data().toString(), QStringLiteral("5.75"));
    QCOMPARE(model.rowCount(second), 2); // PLU 10 and PLU 20
    const QModelIndex plu20 = model.index(1, 0, second);
    QCOMPARE(plu20.data().toString(), QStringLiteral("Lfcode : 20"));
    QCOMPARE(model.parent(plu20), second);
    QCOMPARE(model.rowCount(plu20), 1);
    const QModelIndex sale = model.index(0, view.indexOf("PluName") + 1, plu20);
    QVERIFY(!model.isGroup(sale));
    QCOMPARE(sale.data().toString(), QStringLiteral("Pear"));
    QCOMPARE(model.parent(sale), plu20.siblingAtColumn(0));
    QCOMPARE(model.rowCount(sale.siblingAtColumn(0)), 0);
    // Sale times are shown to the minute.
    QCOMPARE(model.index(0, view.indexOf("Saletime") + 1, plu20).data().toString(), QStringLiteral("2024-03-15 09:30"));

    // Sorting keeps the groups and orders the rows inside them.
    model.setGrouping({ scale });
    model.sort(total, Qt::DescendingOrder);
    const QModelIndex first = model.index(1, 0);
    QCOMPARE(model.index(0, total, first).data().toString(), QStringLiteral("3.25"));
    // A plain sale cell shows the stored number as it is, 2.5, while group sums are formatted to
    // two decimals.
    QCOMPARE(model.index(1, total, first).data().toString(), QStringLiteral("2.5"));

    // A new period keeps the grouping; the window setting it again reads nothing anew.
    SaleFilter afternoon = day();
    afternoon.from = QDateTime(QDate(2024, 3, 15), QTime(12, 0));
    model.setQuery(SaleQuery(SaleView::Standard, afternoon));
    // The spy starts after setQuery, so it sees only resets caused by the repeated setGrouping.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setGrouping({ scale });
    QCOMPARE(reset.count(), 0);
    // From 12:00 only sales 3 and 4 remain, one on each of two scales.
    QCOMPARE(model.rowCount(), 2); // 10.0.0.7, 192.168.0.3
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("ScaleId : 192.168.0.3"));
}

void TestSaleViews::pagesThroughManyRows()
{
    QList<SaleFixtureRow> rows;
    // More pages than the model keeps, so scrolling on drops the oldest.
    for (int i = 0; i < (SaleGridModel::CachedPages + 2) * SaleGridModel::PageSize + 7; ++i) {
        SaleFixtureRow row;
        row.scale = "192.168.0.2";
        // The PLU equals the insertion index, so a cell's PLU tells which row it came from.
        row.lfcode = i;
        // Every two rows share a second: the ID decides between them.
        row.saletime = QTime(8, 0).addSecs(i / 2).toString(QStringLiteral("'2024-03-15 'HH:mm:ss")).toLatin1();
        rows << row;
    }
    TempHome home;
    insertSales(home.file(QStringLiteral("DB/TESSRA.db")), rows);
    auto reader = std::make_shared<SaleReader>(home.file(QStringLiteral("DB/TESSRA.db")));
    SaleGridModel model(reader);
    model.setQuery(SaleQuery(SaleView::Standard, day()));
    const int lfcode = saleView(SaleView::Standard).indexOf("Lfcode") + 1;
    // The first page at once, more as a view asks, every row once they are counted.
    if (!model.totalsReady()) {
        QCOMPARE(model.rowCount(), SaleGridModel::FirstPageSize);
        QVERIFY(model.canFetchMore({}));
        model.fetchMore({});
        QCOMPARE(model.rowCount(), SaleGridModel::FirstPageSize + SaleGridModel::PageSize);
    }
    model.waitForTotals();
    QVERIFY(!model.canFetchMore({}));
    QCOMPARE(model.rowCount(), rows.size());
    // In order from the start (each page read behind the one before), then jumps both ways.
    for (int row = 0; row < rows.size(); ++row)
        QCOMPARE(model.index(row, lfcode).data().toInt(), row);
    // After a full read in order, the cache holds no more than CachedPages pages.
    QVERIFY(model.cachedRows() <= SaleGridModel::CachedPages * SaleGridModel::PageSize);
    // These jumps land on pages that were dropped, so the pages must be read again into the right
    // places.
    for (int row : { 3, int(rows.size()) - 1, SaleGridModel::PageSize * 2 + 1, 0 })
        QCOMPARE(model.index(row, lfcode).data().toInt(), row);
    // Latest first: the pages are read behind each other the other way.
    model.sort(0, Qt::DescendingOrder);
    model.waitForTotals();
    const int last = int(rows.size()) - 1;
    for (int row = 0; row < rows.size(); ++row)
        QCOMPARE(model.index(row, lfcode).data().toInt(), last - row);
}

// The reader keeps its statements prepared: each run is bound anew, a run inside a run of the
// same statement gets its own, and a run stopped part-way does not hold the database open for
// reading, so the writer can still fold its log back into the database.
void TestSaleViews::keptStatementsRunAgainAndNested()
{
    TempHome home;
    const QString path = home.file(QStringLiteral("DB/TESSRA.db"));
    insertSales(path, shopDay());
    SaleReader reader(path);
    SaleFilter filter = day();
    filter.scale = "192.168";
    const SaleQuery subnet(SaleView::Standard, filter);
    filter.scale = "10.0";
    const SaleQuery other(SaleView::Standard, filter);
    // The two queries share their SQL text and differ only in bound values, which lets the reader
    // use one kept statement for both.
    QCOMPARE(subnet.rows({}).text, other.rows({}).text);
    QCOMPARE(ids(reader, subnet), (QList<qint64> { 1, 2, 3 }));
    QCOMPARE(ids(reader, other), (QList<qint64> { 4 }));
    QCOMPARE(ids(reader, subnet), (QList<qint64> { 1, 2, 3 }));

    QList<QList<qint64>> inner;
    // The inner ids call runs the other query while subnet's statement is still stepping; each of
    // the three outer rows gets the same inner result.
    QVERIFY(reader.forEachRow(subnet.rows({}), [&](const SaleRow&) {
        inner << ids(reader, other);
        return true;
    }));
    QCOMPARE(inner, (QList<QList<qint64>> { { 4 }, { 4 }, { 4 } }));

    // A callback that returns false stops the run after the first row, and forEachRow then returns
    // false.
    QVERIFY(!reader.forEachRow(subnet.rows({}), [](const SaleRow&) { return false; }));
    insertSales(path, shopDay());
    sqlite3* writer = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &writer), SQLITE_OK);
    int logFrames = -1;
    int folded = -1;
    // A truncating checkpoint from a fresh connection succeeds, and folded equals logFrames, only
    // if no reader still holds an old snapshot; so the stopped run left none open.
    QCOMPARE(sqlite3_wal_checkpoint_v2(writer, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &folded), SQLITE_OK);
    sqlite3_close(writer);
    QCOMPARE(folded, logFrames);
    QCOMPARE(ids(reader, other), (QList<qint64> { 4, 9 }));
}

void TestSaleViews::columnChoicePerView()
{
    TempHome home;
    IniFile file(home.file(QString::fromLatin1(GridFieldConfig::FileName)));
    const SaleViewDefinition& standard = saleView(SaleView::Standard);
    const SaleViewDefinition& kestrel = saleView(SaleView::Kestrel);
    // By default ID is hidden and Weight is shown.
    QList<bool> visible = GridFieldConfig::load(file, standard);
    QCOMPARE(visible.at(standard.indexOf("ID")), false);
    QCOMPARE(visible.at(standard.indexOf("Weight")), true);
    visible[standard.indexOf("Weight")] = false;
    visible[standard.indexOf("User")] = true; // never offered: stays hidden
    // User is not among the columns the Standard view offers, so save writes nothing for it and
    // load returns it hidden.
    QVERIFY(GridFieldConfig::save(file, standard, visible));

    IniFile reopened(home.file(QString::fromLatin1(GridFieldConfig::FileName)));
    const QList<bool> again = GridFieldConfig::load(reopened, standard);
    QCOMPARE(again.at(standard.indexOf("Weight")), false);
    QCOMPARE(again.at(standard.indexOf("User")), false);
    // The choice is stored in the FrmSaleDetailReport section under the Weight column's Visible
    // key, with 0 for hidden.
    QCOMPARE(reopened.readString("FrmSaleDetailReport", "cxGrid1DBBandedTableView1Weight.Visible"), QByteArray("0"));
    QVERIFY(!reopened.valueExists("FrmSaleDetailReport", "cxGrid1DBBandedTableView1User.Visible"));
    // Each view keeps its own choices: hiding Weight in Standard leaves it shown in Kestrel.
    QCOMPARE(GridFieldConfig::load(reopened, kestrel).at(kestrel.indexOf("Weight")), true);
}

void TestSaleViews::textExports()
{
    TempHome home;
    insertSales(home.file(QStringLiteral("DB/TESSRA.db")), shopDay());
    SaleReader reader(home.file(QStringLiteral("DB/TESSRA.db")));
    const SaleViewDefinition& view = saleView(SaleView::Standard);
    QList<bool> visible(view.columns.size(), false);
    visible[view.indexOf("ScaleId")] = true;
    visible[view.indexOf("PluName")] = true;
    visible[view.indexOf("TotalPrice")] = true;
    // Groups by ScaleId, given as a view index, and exports only three columns.
    SaleExport exporter(reader, SaleQuery(SaleView::Standard, day()), { view.indexOf("ScaleId") }, visible);

    const QString text = home.file(QStringLiteral("sales.txt"));
    QList<qint64> progress;
    // The callback receives the rows done and the rows in all; returning true lets the export go
    // on.
    const SaleExport::Result result = exporter.write(text, SaleExport::Format::Text, [&progress](qint64 done, qint64 total) {
        progress << done << total;
        return true;
    });
    QVERIFY2(result.written, qPrintable(result.error));
    QCOMPARE(result.rows, 4);
    QCOMPARE(progress.mid(progress.size() - 2), (QList<qint64> { 4, 4 }));
    // Each line starts with a group column. A group line holds "ScaleId : value", the group's row
    // count in the ScaleId column and its formatted price sum; sale lines leave the first column
    // empty and show prices as stored. The footer holds 4 rows and 18.50.
    QCOMPARE(fileLines(text),
             (QStringList { QStringLiteral("\tScaleId\tPluName\tTotalPrice"), QStringLiteral("ScaleId : 10.0.0.7\t1\t\t7.75"),
                            QStringLiteral("\t10.0.0.7\tBig apple\t7.75"), QStringLiteral("ScaleId : 192.168.0.2\t2\t\t5.75"),
                            QStringLiteral("\t192.168.0.2\tApple\t2.5"), QStringLiteral("\t192.168.0.2\tPear\t3.25"),
                            QStringLiteral("ScaleId : 192.168.0.3\t1\t\t5.00"), QStringLiteral("\t192.168.0.3\tApple\t5"),
                            QStringLiteral("\t4\t\t18.50") }));

    const QString html = home.file(QStringLiteral("sales.htm"));
    QVERIFY(exporter.write(html, SaleExport::Format::Html).written);
    const QString page = fileLines(html).join(QLatin1Char('\n'));
    QVERIFY(page.contains(QStringLiteral("<tr><td></td><td>192.168.0.2</td><td>Pear</td><td>3.25</td></tr>")));
    QVERIFY(page.contains(QStringLiteral("<th>PluName</th>")));

    const QString xml = home.file(QStringLiteral("sales.xml"));
    // Each scale group becomes a group element, three in all, and the PluName elements come in
    // group order, then row order.
    QVERIFY(exporter.write(xml, SaleExport::Format::Xml).written);
    QFile xmlFile(xml);
    QVERIFY(xmlFile.open(QIODevice::ReadOnly));
    QXmlStreamReader xmlReader(&xmlFile);
    QStringList names;
    int groups = 0;
    while (!xmlReader.atEnd()) {
        if (xmlReader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xmlReader.name() == QLatin1String("group"))
            ++groups;
        if (xmlReader.name() == QLatin1String("PluName"))
            names << xmlReader.readElementText();
    }
    QVERIFY2(!xmlReader.hasError(), qPrintable(xmlReader.errorString()));
    QCOMPARE(groups, 3);
    QCOMPARE(names, (QStringList { QStringLiteral("Big apple"), QStringLiteral("Apple"), QStringLiteral("Pear"), QStringLiteral("Apple") }));
}

void TestSaleViews::cancelledExportLeavesNothing()
{
    // 2500 default rows are enough for the callback to stop the export part-way.
    QList<SaleFixtureRow> rows(2500);
    TempHome home;
    insertSales(home.file(QStringLiteral("DB/TESSRA.db")), rows);
    SaleReader reader(home.file(QStringLiteral("DB/TESSRA.db")));
    SaleExport exporter(reader, SaleQuery(SaleView::Standard, day()), {}, {});
    for (auto format : { SaleExport::Format::Spreadsheet, SaleExport::Format::Text }) {
        const QString path = home.file(QStringLiteral("cancelled.out"));
        // The callback returns false once 1000 rows are done, which cancels the export.
        const SaleExport::Result result = exporter.write(path, format, [](qint64 done, qint64) { return done < 1000; });
        QVERIFY(result.cancelled);
        QVERIFY(!result.written);
        QVERIFY(!QFile::exists(path));
        // No output, temporary or hidden file is left in the home folder; the DB folder does not
        // count, since the listing takes files only.
        QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

void TestSaleViews::workbookOpensInSpreadsheet()
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // A missing converter fails the test rather than skipping it.
    if (office.isEmpty())
        QFAIL("soffice is missing: scripts/install-deps installs libreoffice-calc-nogui");
    QList<SaleFixtureRow> rows = shopDay();
    // A comma and quotes in a name check CSV quoting, and unit 9 checks the unit-name join.
    rows[1].name = "Pear, \"green\"";
    rows[2].unit = 9;
    TempHome home;
    insertSales(home.file(QStringLiteral("DB/TESSRA.db")), rows);
    SaleReader reader(home.file(QStringLiteral("DB/TESSRA.db")));
    const SaleQuery query(SaleView::Standard, day());
    const SaleViewDefinition& view = query.definition();
    QList<bool> visible(view.columns.size(), true);
    visible[view.indexOf("User")] = false;
    const QString book = home.file(QStringLiteral("sales.xlsx"));
    QVERIFY(SaleExport(reader, query, {}, visible).write(book, SaleExport::Format::Spreadsheet).written);

    QProcess convert;
    convert.setWorkingDirectory(home.path());
    // A profile inside the temporary home keeps the converter away from the user's own profile.
    convert.start(office, { QStringLiteral("-env:UserInstallation=file://") + home.path() + QStringLiteral("lo-profile"), QStringLiteral("--headless"),
                            QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
                            home.path(), book });
    QVERIFY(convert.waitForFinished(240000));
    QCOMPARE(convert.exitCode(), 0);
    // The converter names the CSV after the workbook and writes it to home.
    QStringList csv = QString::fromUtf8(home.read(QStringLiteral("sales.csv"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& line : csv)
        line.remove(QLatin1Char('\r'));

    // The header, then every row as the database holds it, then the footer sums.
    QStringList expected;
    // The first column is the row indicator, under an empty header.
    QStringList header { QString() };
    for (qsizetype i = 0; i < view.columns.size(); ++i)
        if (visible.at(i))
            header << QString::fromLatin1(view.columns.at(i).field);
    expected << header.join(QLatin1Char(','));
    SQLite::Database db(home.file(QStringLiteral("DB/TESSRA.db")).toStdString(), SQLite::OPEN_READONLY);
    // Selects the same columns from the database the export should show, all but User, with the
    // unit name joined in, the sale time cut to 16 characters and the day's rows in time order.
    SQLite::Statement select(db, "select a.ID,a.ScaleId,a.Lfcode,a.PluName,a.UnitPrice,b.UnitName,a.Weight,a.TotalPrice,substr(a.Saletime,1,16),"
                                 "a.OnlineTime,a.rebate,a.quantity,a.Clerk from Sales as a left join WeighUnitTable as b on a.WeightUnit=b.UnitId "
                                 "where a.Saletime<='2024-03-15 23:59:59' order by a.Saletime");
    while (select.executeStep()) {
        QStringList cells { QString() };
        for (int i = 0; i < select.getColumnCount(); ++i) {
            QString cell = QString::fromUtf8(select.getColumn(i).getText());
            // Floats are printed with QString::number, so 2.5 stays 2.5, as the sheet shows it.
            if (select.getColumn(i).getType() == SQLITE_FLOAT)
                cell = QString::number(select.getColumn(i).getDouble());
            // Quotes a cell that holds a comma or a quote and doubles the inner quotes, as the CSV
            // does.
            if (cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"')))
                cell = QLatin1Char('"') + cell.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
            cells << cell;
        }
        expected << cells.join(QLatin1Char(','));
    }
    // Footer: 4 rows under ScaleId, weight 7.400, price 18.50 and quantity 8.
    expected << QStringLiteral(",,4,,,,,7.400,18.50,,,,8,");
    QCOMPARE(csv, expected);
}

void TestSaleViews::workbookGoesOnOnFurtherSheets()
{
    TempHome home;
    insertSales(home.file(QStringLiteral("DB/TESSRA.db")), shopDay());
    SaleReader reader(home.file(QStringLiteral("DB/TESSRA.db")));
    SaleExport exporter(reader, SaleQuery(SaleView::Standard, day()), {}, {});
    // Each sheet holds a header and two sales.
    exporter.setSheetRows(3);
    const QString book = home.file(QStringLiteral("sales.xlsx"));
    const SaleExport::Result result = exporter.write(book, SaleExport::Format::Spreadsheet);
    QVERIFY2(result.written, qPrintable(result.error));
    QCOMPARE(result.rows, 4);
    // The rows per sheet, read from the workbook's parts: a header and two rows, the same, then
    // the header and the footer.
    QProcess rows;
    // A short Python script counts the row elements in each worksheet of the workbook archive,
    // taking the worksheets in name order.
    rows.start(QStringLiteral("python3"), { QStringLiteral("-c"),
                                            QStringLiteral("import re,sys,zipfile\n"
                                                           "z=zipfile.ZipFile(sys.argv[1])\n"
                                                           "n=sorted(x for x in z.namelist() if x.startswith('xl/worksheets/sheet'))\n"
                                                           "print(' '.join(str(len(re.findall(r'<row ', z.read(x).decode()))) for x in n))"),
                                            book });
    QVERIFY(rows.waitForFinished(60000));
    QCOMPARE(QString::fromLatin1(rows.readAllStandardOutput()).trimmed(), QStringLiteral("3 3 2"));
}

QTEST_GUILESS_MAIN(TestSaleViews)
#include "tst_saleviews.moc"
