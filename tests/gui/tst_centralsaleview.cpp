/*
 * Checks the sales detail window in its central-store mode against a PostgreSQL server started for
 * the test. initTestCase fills two local shop databases, North with three sales and South with
 * two, and pushes each through CentralSync to that server, so every later query reads those five
 * rows back from the central store. SYSTEM.CFG in the temporary home is rewritten by some cases,
 * and each of those puts the central settings back before it ends so the next case starts from
 * them.
 */
#include "../core/sales/SalesFixture.h"

#include "PostgresServer.h"
#include "TempHome.h"

#include "common/UserDialogs.h"
#include "config/LanguageTable.h"
#include "config/SystemSettings.h"
#include "sales/SaleGridModel.h"
#include "sales/SalesWriter.h"
#include "sales/TFrmSaleDetailReport.h"
#include "sales/central/CentralSync.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The central detail view: the standard columns with the shop of each sale, read from the
// central store at each query, narrowed to a shop on request.
namespace {

const QDate Day(2024, 3, 15);

// Builds count fixture rows that differ only in lfcode, numbered upward from firstLfcode, all on
// one scale address; salesOf(3, 1) gives lfcodes 1, 2 and 3.
QList<SaleFixtureRow> salesOf(int count, int firstLfcode)
{
    QList<SaleFixtureRow> rows(count);
    for (int i = 0; i < count; ++i) {
        rows[i].scale = "192.168.0.2";
        rows[i].lfcode = firstLfcode + i;
    }
    return rows;
}

} // namespace

class TestCentralSaleView : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PostgresServer> FServer;
    TempHome FHome;

    // Always writes the work folder; the Central section is added only when central is true, with
    // the given URL or, when url is empty, the test server's own, and ShopId is always North.
    void writeSettings(bool central, const QByteArray& url = {})
    {
        QByteArray settings = "[TESSRA]\r\nWorkDir=work\r\n";
        if (central)
            settings += "[Central]\r\nURL=" + (url.isEmpty() ? FServer->url() : url) + "\r\nShopId=North\r\n";
        FHome.write(QStringLiteral("SYSTEM.CFG"), settings);
    }

    // The shop column of every row the window shows, sorted.
    static QStringList shops(TFrmSaleDetailReport& form)
    {
        SaleGridModel& model = *form.model();
        model.waitForTotals();
        // The model has one column more than the view lists (see the column count check in
        // unreachableStore), so the view's index is shifted by one to reach the shop column.
        const int shop = saleView(SaleView::Central).indexOf("ShopId") + 1;
        QStringList values;
        for (int row = 0; row < model.rowCount(); ++row)
            values << model.data(model.index(row, shop)).toString();
        values.sort();
        return values;
    }

private slots:
    void initTestCase()
    {
        FServer = std::make_unique<PostgresServer>();
        // Without the PostgreSQL binaries the whole class is skipped; any other reason the server
        // is unavailable fails instead.
        if (FServer->binariesMissing())
            QSKIP(qPrintable(FServer->unavailable()));
        QVERIFY2(FServer->unavailable().isEmpty(), qPrintable(FServer->unavailable()));
        QDir(FHome.path()).mkpath(QStringLiteral("work"));
        writeSettings(true);
        LoadSystemSettings(FHome.path());
        // Scripted dialogs record their text instead of waiting for a user, which unreachableStore
        // reads back with takeShown.
        UserDialogs::setScripted(true);

        QTemporaryDir shops;
        // Both shops number their sales from lfcode 1, so the rows overlap in lfcode and only the
        // shop id tells them apart in the central store.
        for (const auto& [shop, count] : { std::pair { "North", 3 }, std::pair { "South", 2 } }) {
            const QString database = shops.filePath(QLatin1String(shop) + QStringLiteral(".db"));
            insertSales(database, salesOf(count, 1));
            SalesWriter writer(database, 0);
            CentralSettings central;
            central.url = FServer->url();
            central.shopId = shop;
            // reached false means the server was not contacted, and the error text is printed with
            // the failure.
            const CentralSyncResult result = CentralSync(central, writer).run();
            QVERIFY2(result.reached, qPrintable(result.error));
        }
    }

    void showsEveryShopAndNarrowsToOne()
    {
        TFrmSaleDetailReport form(SaleView::Central, FHome.path());
        QCOMPARE(form.windowTitle(), QStringLiteral("Sales detail inquiry (central store)"));
        form.setPeriod(QDateTime(Day, QTime(0, 0)), QDateTime(Day, QTime(23, 59, 59)));
        form.query();
        // All five synced rows come back, three from North and two from South, sorted by shop
        // name.
        QCOMPARE(shops(form), QStringList({ "North", "North", "North", "South", "South" }));
        QCOMPARE(form.model()->headerData(saleView(SaleView::Central).indexOf("ShopId") + 1, Qt::Horizontal).toString(), QStringLiteral("Shop"));

        auto* shop = form.findChild<QLineEdit*>(QStringLiteral("edtShop"));
        QVERIFY(shop);
        // The filter is judged on a fresh query, which must return only South's two rows.
        shop->setText(QStringLiteral("South"));
        form.query();
        QCOMPARE(shops(form), QStringList({ "South", "South" }));
    }

    // A store that cannot be reached is told; the window still shows the view's columns, empty.
    void unreachableStore()
    {
        // Port 1 on the loopback address is used as a store no server answers; the settings are
        // put back right after the window is built so later cases are not affected.
        writeSettings(true, "postgresql://tessra@127.0.0.1:1/postgres");
        // Drains earlier dialog text so only what the constructor shows is counted.
        UserDialogs::takeShown();
        TFrmSaleDetailReport form(SaleView::Central, FHome.path());
        const QStringList shown = UserDialogs::takeShown();
        writeSettings(true);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(QStringLiteral("127.0.0.1")), qPrintable(shown.first()));
        QCOMPARE(shops(form), QStringList());
        QCOMPARE(form.model()->columnCount(), saleView(SaleView::Central).columns.size() + 1);
    }

    void refusedWithoutACentralStore()
    {
        writeSettings(false);
        // Without a Central section the constructor is expected to throw rather than open an empty
        // window.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, TFrmSaleDetailReport(SaleView::Central, FHome.path()));
        writeSettings(true);
    }
};

QTEST_MAIN(TestCentralSaleView)
#include "tst_centralsaleview.moc"
