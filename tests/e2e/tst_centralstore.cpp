/*
 * End-to-end tests that start one throwaway PostgreSQL server for the whole run, then drive
 * tessra-cli from temporary shop homes with simulated scales. Each test compares what lands in the
 * central Sales table with what the shop's local SQLite database holds. Helpers read both stores
 * into sorted "scale|PLU|time|total" lines, so row order never matters. ScaleShop pairs a home
 * with one simulator, and each shop uploads from its own home. The server is made in initTestCase,
 * and every test reaches it through central(). The tests are skipped when the PostgreSQL binaries
 * are absent.
 */
#include "CliProcess.h"
#include "PostgresServer.h"
#include "ScaleListLine.h"
#include "SimProcess.h"
#include "TempHome.h"
#include "TestPaths.h"

#include "sales/SalesDatabase.h"
#include "sales/central/CentralOutbox.h"
#include "sales/central/CentralSchema.h"
#include "sales/central/CentralSettings.h"
#include "sales/central/PgConnection.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <memory>

// Shops that upload their scales' sales with tessra-cli and send them to one central PostgreSQL
// store: every sale there once with its shop, also after a sync killed part-way, and nothing
// lost while the store cannot be reached.
namespace {

// Builds SYSTEM.CFG text with CRLF line ends, where the [Central] URL and ShopId tell the CLI
// where to send and how to tag each sale. For example, settingsFor("u", "North") ends in
// "URL=u\r\nShopId=North\r\n".
QByteArray settingsFor(const QByteArray& url, const QByteArray& shopId)
{
    return "[Language]\r\nCode=English\r\n[Central]\r\nURL=" + url + "\r\nShopId=" + shopId + "\r\n";
}

// The sales of a shop as "scale|PLU|time|total" lines, sorted, from either store.
QList<QByteArray> sorted(QList<QByteArray> lines)
{
    // Neither query has an order by, so both sides are sorted here before QCOMPARE sees them.
    std::sort(lines.begin(), lines.end());
    return lines;
}

QList<QByteArray> localSales(const QString& database)
{
    SQLite::Database db(database.toStdString(), SQLite::OPEN_READONLY);
    // printf('%.2f') prints the total with two decimals, as round(TotalPrice, 2)::text does on the
    // central side, so equal sales give equal lines.
    SQLite::Statement rows(db, "select ScaleId, Lfcode, Saletime, printf('%.2f', TotalPrice) from Sales");
    QList<QByteArray> lines;
    while (rows.executeStep())
        lines << QByteArray(rows.getColumn(0).getText()) + '|' + rows.getColumn(1).getText() + '|' + rows.getColumn(2).getText() + '|'
                     + rows.getColumn(3).getText();
    return sorted(lines);
}

QList<QByteArray> centralSales(PgConnection& connection, const QByteArray& shopId)
{
    QList<QByteArray> lines;
    // Every column is cast to text on the server so the cells join like the SQLite text columns;
    // the shop id goes in as parameter $1.
    for (const PgConnection::Row& row : connection.query("select ScaleId, Lfcode::text, Saletime::text, round(TotalPrice, 2)::text from Sales where ShopId=$1",
                                                         { shopId }))
        lines << *row.at(0) + '|' + *row.at(1) + '|' + *row.at(2) + '|' + *row.at(3);
    return sorted(lines);
}

qint64 centralCount(PgConnection& connection, const QByteArray& shopId)
{
    const auto rows = connection.query("select count(*) from Sales where ShopId=$1", { shopId });
    // count(*) yields one row of one column; first().first() takes that cell.
    return rows.first().first()->toLongLong();
}

qint64 localWaiting(const QString& database, const CentralSettings& central)
{
    // Counts the shop's sales that are still waiting for the store that central.target() names;
    // syncKilled expects 0 once all have arrived.
    SQLite::Database db(database.toStdString(), SQLite::OPEN_READWRITE);
    return CentralOutbox::waiting(db, central.target());
}

// A home whose one scale, a simulator on address, holds sales sales.
struct ScaleShop {
    TempHome home;
    std::unique_ptr<SimProcess> scale;

    // Writes the settings and a one-row list that selects the scale, and prepares a simulator on
    // UDP port 5001 that makes the given number of sales. The serial number is also the seed, so
    // each shop's sales repeat from run to run. The simulator is only built here; callers must
    // call start() before upload().
    ScaleShop(const QByteArray& settings, const char* address, int serialNo, int sales)
    {
        home.write(QStringLiteral("SYSTEM.CFG"), settings);
        home.write(QStringLiteral("shop.L32"), scaleListLine(1, { .selectionMark = "Y", .address = address }));
        scale = std::make_unique<SimProcess>(QStringList { QStringLiteral("--udp"), QStringLiteral("%1:5001").arg(QLatin1String(address)),
                                                           QStringLiteral("--serial-no"), QString::number(serialNo), QStringLiteral("--class"),
                                                           QStringLiteral("nolimit"), QStringLiteral("--kind"), QStringLiteral("LS"),
                                                           QStringLiteral("--make-sales"), QString::number(sales), QStringLiteral("--seed"),
                                                           QString::number(serialNo) });
    }
    // Uploads from the scales of shop.L32 in this home; the CLI then sends the new sales to the
    // store named in SYSTEM.CFG.
    CliRun upload() const { return runCli(home.path(), { QStringLiteral("upload-account"), QStringLiteral("--list"), QStringLiteral("shop.L32") }); }
    // The local SQLite sales database that the CLI keeps under the home.
    QString database() const { return home.file(QStringLiteral("DB/TESSRA.db")); }
};

} // namespace

class TestCentralStore : public QObject
{
    Q_OBJECT

private:
    // Made once in initTestCase and shared by every test.
    std::unique_ptr<PostgresServer> FServer;

    // Each call opens a fresh connection, passing the server's URL as dbname, which libpq accepts
    // as a connection string.
    PgConnection central() { return PgConnection({ { "dbname", FServer->url() } }); }

private slots:
    void initTestCase()
    {
        FServer = std::make_unique<PostgresServer>();
        // Missing binaries skip the suite; any other reason the server is unavailable fails it
        // with that reason.
        if (FServer->binariesMissing())
            QSKIP(qPrintable(FServer->unavailable()));
        QVERIFY2(FServer->unavailable().isEmpty(), qPrintable(FServer->unavailable()));
    }

    // Two shops upload their scales; each upload sends its sales to the store, which then holds
    // every sale of both once, each with its shop. A second upload finds the scales cleared and
    // sends nothing again.
    void twoShopsUploadToOneStore()
    {
        ScaleShop north(settingsFor(FServer->url(), "North"), "127.0.60.2", 6002, 40);
        ScaleShop south(settingsFor(FServer->url(), "South"), "127.0.60.3", 6003, 25);
        QVERIFY(north.scale->start());
        QVERIFY(south.scale->start());
        // Pairs each shop with the number of sales its simulator was told to make (40 and 25),
        // which the upload must report as sent.
        for (const auto& [shop, count] : { std::pair { &north, 40 }, std::pair { &south, 25 } }) {
            const CliRun run = shop->upload();
            QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
            QVERIFY2(run.out.contains(QStringLiteral("Central store: %1 sales sent").arg(count)), qPrintable(run.out));
        }
        const CliRun again = north.upload();
        QVERIFY2(again.code == 0, qPrintable(again.out + again.err));
        QVERIFY2(again.out.contains(QStringLiteral("Central store: 0 sales sent")), qPrintable(again.out));

        PgConnection connection = central();
        QCOMPARE(centralCount(connection, "North"), 40);
        QCOMPARE(centralCount(connection, "South"), 25);
        // Beyond the counts, every sale must arrive unchanged: same scale, PLU, time and total as
        // stored locally.
        QCOMPARE(centralSales(connection, "North"), localSales(north.database()));
        QCOMPARE(centralSales(connection, "South"), localSales(south.database()));

        // Either shop's program shows the sales of both, or of one, with their shop.
        const auto shopLines = [](const QString& out, const QString& shop) {
            // Counts output lines naming the shop as a whole word, so "North" does not match
            // inside a longer word.
            return out.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("\\b%1\\b").arg(shop))).size();
        };
        // South's home never uploaded North's sales, so listing them here shows they come from the
        // store.
        const CliRun all = runCli(south.home.path(), { QStringLiteral("sales"), QStringLiteral("--central") });
        QVERIFY2(all.code == 0, qPrintable(all.out + all.err));
        QVERIFY2(all.out.contains(QStringLiteral("Shop")), qPrintable(all.out.left(400)));
        QCOMPARE(shopLines(all.out, QStringLiteral("North")), 40);
        QCOMPARE(shopLines(all.out, QStringLiteral("South")), 25);
        const CliRun one = runCli(south.home.path(), { QStringLiteral("sales"), QStringLiteral("--central"), QStringLiteral("--shop"), QStringLiteral("North") });
        QVERIFY2(one.code == 0, qPrintable(one.out + one.err));
        QCOMPARE(shopLines(one.out, QStringLiteral("North")), 40);
        QCOMPARE(shopLines(one.out, QStringLiteral("South")), 0);
        // --shop without --central is rejected with exit code 2.
        QCOMPARE(runCli(south.home.path(), { QStringLiteral("sales"), QStringLiteral("--shop"), QStringLiteral("North") }).code, 2);
    }

    // The store is down during the upload: the upload succeeds, says how many sales wait, and
    // sync-central sends them once the store can be reached.
    void storeDownDuringUpload()
    {
        // Nothing listens on port 1 of the loopback address, so every connection attempt fails.
        const QByteArray nowhere = "postgresql://tessra@127.0.0.1:1/postgres";
        ScaleShop east(settingsFor(nowhere, "East"), "127.0.60.4", 6004, 7);
        QVERIFY(east.scale->start());
        const CliRun run = east.upload();
        QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
        // The waiting count is followed by the start of the connection error text.
        QVERIFY2(run.out.contains(QStringLiteral("Central store: 7 sales are waiting to be sent (connection to server at")),
                 qPrintable(run.out));
        // The scale is no longer needed: its seven sales now wait in the local database.
        QCOMPARE(east.scale->stop(), 0);

        const CliRun failed = runCli(east.home.path(), { QStringLiteral("sync-central") });
        // An unreachable store makes sync-central exit 1 while still reporting how many sales
        // wait.
        QCOMPARE(failed.code, 1);
        QVERIFY2(failed.out.contains(QStringLiteral("0 sales sent, 7 waiting")), qPrintable(failed.out + failed.err));

        // The same home now points to the live server, so the seven waiting sales can be sent.
        east.home.write(QStringLiteral("SYSTEM.CFG"), settingsFor(FServer->url(), "East"));
        const CliRun synced = runCli(east.home.path(), { QStringLiteral("sync-central") });
        QVERIFY2(synced.code == 0, qPrintable(synced.out + synced.err));
        QVERIFY2(synced.out.contains(QStringLiteral("7 sales sent")), qPrintable(synced.out));
        PgConnection connection = central();
        QCOMPARE(centralSales(connection, "East"), localSales(east.database()));

        // Settings without a [Central] section make sync-central exit 2 and name the missing
        // section.
        east.home.write(QStringLiteral("SYSTEM.CFG"), "[Language]\r\nCode=English\r\n");
        const CliRun unset = runCli(east.home.path(), { QStringLiteral("sync-central") });
        QCOMPARE(unset.code, 2);
        QVERIFY2(unset.err.contains(QStringLiteral("[Central]")), qPrintable(unset.err));
    }

    // sync-central killed with SIGKILL while it sends: the next sync completes the store, each
    // sale once, and the shop's database knows all arrived.
    void syncKilled()
    {
        TempHome home;
        home.write(QStringLiteral("SYSTEM.CFG"), settingsFor(FServer->url(), "West"));
        const QString database = home.file(QStringLiteral("DB/TESSRA.db"));
        // Must equal the 60000 in the recursive query below.
        constexpr int Rows = 60000;
        {
            // The inner block ends SalesDatabase's life before the sync process opens the same
            // file.
            SalesDatabase created(database);
            // The recursive CTE yields i = 1..60000. Each row gets PLU i%1000 and total i*0.01;
            // for example, i = 1234 gives PLU 234 and total 12.34.
            created.connection().exec("insert into Sales(ScaleId,User,Lfcode,PluName,UnitPrice,WeightUnit,TotalPrice,Weight,Saletime,rebate,quantity,Clerk) "
                                      "with recursive n(i) as (select 1 union all select i+1 from n where i<60000) "
                                      "select '127.0.0.9',0,i%1000,'Pear',1.5,4,i*0.01,1,strftime('%Y-%m-%d %H:%M:%S','now','localtime'),0,1,0 from n");
        }
        PgConnection connection = central();
        // The central table must exist before the polling query at 206 runs against it.
        CentralSchema::ensure(connection);
        QProcess sync;
        sync.start(QStringLiteral(TESSRA_CLI_PATH), { QStringLiteral("--home"), home.path(), QStringLiteral("sync-central") });
        QVERIFY(sync.waitForStarted(10000));
        // Killed as soon as the store has a batch of it, or at its end if it outran the check.
        const QDeadlineTimer deadline(120000);
        // Polls every 20 ms until the first rows appear, the sync ends on its own, or 120 s pass.
        while (sync.state() == QProcess::Running && !deadline.hasExpired()) {
            const auto rows = connection.query("select count(*) from Sales where ShopId='West'");
            if (rows.first().first()->toLongLong() > 0)
                break;
            sync.waitForFinished(20);
        }
        sync.kill();
        sync.waitForFinished(10000);
        // The kill may land anywhere, so any count from 0 to Rows is accepted here.
        const qint64 beforeKill = centralCount(connection, "West");
        QVERIFY(beforeKill <= Rows);

        const CliRun again = runCli(home.path(), { QStringLiteral("sync-central") }, 120000);
        QVERIFY2(again.code == 0, qPrintable(again.out + again.err));
        QCOMPARE(centralCount(connection, "West"), Rows);
        // As many distinct (SaleOrigin, SaleNo) pairs as rows shows the resumed sync stored no
        // sale twice.
        const auto distinct = connection.query("select count(distinct (SaleOrigin, SaleNo)) from Sales where ShopId='West'");
        QCOMPARE(distinct.first().first()->toLongLong(), Rows);
        // Settings equal to this home's SYSTEM.CFG, so target() names the store the CLI used.
        CentralSettings west;
        west.url = FServer->url();
        west.shopId = "West";
        QCOMPARE(localWaiting(database, west), 0);
    }
};

QTEST_GUILESS_MAIN(TestCentralStore)
#include "tst_centralstore.moc"
