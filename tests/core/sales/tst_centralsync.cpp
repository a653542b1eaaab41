#include "PostgresServer.h"
#include "SalesFixture.h"

#include "config/CodePage.h"
#include "config/IniFile.h"
#include "config/PasswordCipher.h"
#include "sales/SalesWriter.h"
#include "sales/central/CentralOutbox.h"
#include "sales/central/CentralSchema.h"
#include "sales/central/CentralSync.h"
#include "sales/central/PgConnection.h"

#include <SQLiteCpp/Database.h>

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The sync of a shop's sales database with a real PostgreSQL server: every sale arrives once
// with its shop, whatever breaks in between, and the shop's database knows what arrived.
namespace {

QList<SaleFixtureRow> sales(int count, int firstLfcode = 1)
{
    QList<SaleFixtureRow> rows;
    for (int i = 0; i < count; ++i) {
        SaleFixtureRow row;
        row.scale = "127.0.0.2";
        row.lfcode = firstLfcode + i;
        row.total = 1.25 + i;
        row.saletime = QByteArray("2024-03-15 10:") + QByteArray::number(i % 60).rightJustified(2, '0') + ":00";
        rows << row;
    }
    return rows;
}

qint64 scalar(PgConnection& connection, const QByteArray& sql, const QList<PgConnection::Value>& values = {})
{
    const auto rows = connection.query(sql, values);
    return rows.isEmpty() || !rows.first().first() ? -1 : rows.first().first()->toLongLong();
}

} // namespace

class TestCentralSync : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PostgresServer> FServer;
    std::unique_ptr<QTemporaryDir> FDir;
    int FShops = 0;

    // A shop of its own on the server, with a database of its own.
    struct Shop {
        CentralSettings central;
        QString database;
    };
    Shop newShop()
    {
        Shop shop;
        shop.central.url = FServer->url();
        shop.central.shopId = "shop" + QByteArray::number(++FShops);
        shop.database = FDir->filePath(QString::fromLatin1(shop.central.shopId) + QStringLiteral(".db"));
        return shop;
    }
    PgConnection central() { return PgConnection({ { "dbname", FServer->url() } }); }
    qint64 centralRows(const Shop& shop)
    {
        PgConnection connection = central();
        return scalar(connection, "select count(*) from Sales where ShopId=$1", { shop.central.shopId });
    }
    qint64 waiting(SalesWriter& writer, const Shop& shop)
    {
        return writer.run([target = shop.central.target()](SalesDatabase& db) { return CentralOutbox::waiting(db.connection(), target); }).get();
    }

private slots:
    void initTestCase()
    {
        FServer = std::make_unique<PostgresServer>();
        if (FServer->binariesMissing())
            QSKIP(qPrintable(FServer->unavailable()));
        QVERIFY2(FServer->unavailable().isEmpty(), qPrintable(FServer->unavailable()));
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
    }

    // The rows of both tables arrive with their shop and identity, and a second sync sends nothing.
    void sendsEveryRowOnce()
    {
        const Shop shop = newShop();
        insertSales(shop.database, sales(25));
        {
            SQLite::Database db(shop.database.toStdString(), SQLite::OPEN_READWRITE);
            db.exec("insert into SalesMaster(ScaleIp,TickNo,Saletime,TotalMoney,CGSTMoney,SGSTMoney,RoundingMoney,Weight) "
                    "values('127.0.0.2','2024031510000000001','2024-03-15 10:00:00',12.5,0.5,0.25,0.05,1.5)");
        }
        SalesWriter writer(shop.database, 0);
        CentralSync sync(shop.central, writer);
        sync.setBatchRows(10);
        const CentralSyncResult first = sync.run();
        QVERIFY2(first.reached, qPrintable(first.error));
        QCOMPARE(first.sent, 26);
        QCOMPARE(first.waiting, 0);
        QCOMPARE(centralRows(shop), 25);

        PgConnection connection = central();
        QCOMPARE(scalar(connection, "select count(distinct (SaleOrigin, SaleNo)) from Sales where ShopId=$1", { shop.central.shopId }), 25);
        QCOMPARE(connection.query("select ScaleIp, TickNo, Saletime::text, TotalMoney::text, Weight::text from SalesMaster where ShopId=$1",
                                  { shop.central.shopId }),
                 QList<PgConnection::Row>({ { "127.0.0.2", "2024031510000000001", "2024-03-15 10:00:00", "12.5", "1.5" } }));
        QCOMPARE(connection.query("select sum(TotalPrice)::text, min(Saletime)::text, max(Lfcode)::text from Sales where ShopId=$1",
                                  { shop.central.shopId }),
                 QList<PgConnection::Row>({ { "331.25", "2024-03-15 10:00:00", "25" } }));

        insertSales(shop.database, sales(3, 100));
        const CentralSyncResult second = sync.run();
        QVERIFY2(second.reached, qPrintable(second.error));
        QCOMPARE(second.sent, 3);
        QCOMPARE(centralRows(shop), 28);
    }

    // Names in the installation's code page arrive as UTF-8 text; a sale time that is no date
    // and an infinite price go as null instead of stopping the batch for ever.
    void valuesTheStoreCannotTakeAsTheyStand()
    {
        CodePage::select("GBK", true);
        const Shop shop = newShop();
        QList<SaleFixtureRow> rows = sales(2);
        rows[0].name = CodePage::fromText(QStringLiteral("苹果\tA\\B"));
        rows[1].saletime = "not a date";
        insertSales(shop.database, rows);
        {
            SQLite::Database db(shop.database.toStdString(), SQLite::OPEN_READWRITE);
            db.exec("update Sales set UnitPrice=9e999 where Lfcode=2");
        }
        SalesWriter writer(shop.database, 0);
        const CentralSyncResult result = CentralSync(shop.central, writer).run();
        QVERIFY2(result.reached, qPrintable(result.error));
        PgConnection connection = central();
        QCOMPARE(connection.query("select PluName, Saletime::text, UnitPrice::text from Sales where ShopId=$1 order by Lfcode", { shop.central.shopId }),
                 QList<PgConnection::Row>({ { QStringLiteral("苹果\tA\\B").toUtf8(), "2024-03-15 10:00:00", "2.5" },
                                            { "Apple", std::nullopt, std::nullopt } }));
    }

    // The store committed a batch and the shop never learnt it: the batch goes again and is
    // stored once; the shop then knows every row arrived.
    void batchSentTwiceIsStoredOnce()
    {
        const Shop shop = newShop();
        insertSales(shop.database, sales(30));
        SalesWriter writer(shop.database, 0);
        CentralSync sync(shop.central, writer);
        sync.setBatchRows(7);
        QVERIFY(sync.run().reached);
        writer.run([](SalesDatabase& db) { db.connection().exec("delete from CentralMark"); }).get();
        QCOMPARE(waiting(writer, shop), 30);

        insertSales(shop.database, sales(4, 200));
        const CentralSyncResult again = sync.run();
        QVERIFY2(again.reached, qPrintable(again.error));
        QCOMPARE(again.sent, 34);
        QCOMPARE(centralRows(shop), 34);
        QCOMPARE(waiting(writer, shop), 0);
    }

    // The server goes down between two batches: what it committed is confirmed, the rest waits
    // and goes when it is back.
    void serverStoppedInTheMiddle()
    {
        const Shop shop = newShop();
        insertSales(shop.database, sales(50));
        SalesWriter writer(shop.database, 0);
        CentralSync sync(shop.central, writer);
        sync.setBatchRows(10);
        bool stopped = false;
        sync.setProgress([&](qint64 sent) {
            if (sent >= 20 && !stopped)
                stopped = FServer->stop();
        });
        const CentralSyncResult broken = sync.run();
        QVERIFY(stopped);
        QVERIFY(!broken.reached);
        QVERIFY(!broken.error.isEmpty());
        QCOMPARE(broken.sent, 20);
        QCOMPARE(broken.waiting, 30);

        QVERIFY2(FServer->start(), FServer->log().right(800).constData());
        sync.setProgress({});
        const CentralSyncResult resumed = sync.run();
        QVERIFY2(resumed.reached, qPrintable(resumed.error));
        QCOMPARE(resumed.sent, 30);
        QCOMPARE(centralRows(shop), 50);
        QCOMPARE(waiting(writer, shop), 0);
    }

    // A stop between batches keeps what the store confirmed and leaves the rest waiting.
    void stopBetweenBatches()
    {
        const Shop shop = newShop();
        insertSales(shop.database, sales(25));
        SalesWriter writer(shop.database, 0);
        CentralSync sync(shop.central, writer);
        sync.setBatchRows(10);
        qint64 confirmed = 0;
        sync.setProgress([&confirmed](qint64 sent) { confirmed = sent; });
        sync.setStop([&confirmed] { return confirmed >= 10; }, QStringLiteral("stopped"));
        const CentralSyncResult result = sync.run();
        QVERIFY(!result.reached);
        QCOMPARE(result.error, QStringLiteral("stopped"));
        QCOMPARE(result.sent, 10);
        QCOMPARE(result.waiting, 15);
        QCOMPARE(centralRows(shop), 10);
    }

    // A sale keeps its identity however the local rows come and go: with every row purged the
    // row numbers start again, the sale numbers do not; a new file is a new origin.
    void identityIsNeverGivenTwice()
    {
        const Shop shop = newShop();
        insertSales(shop.database, sales(5));
        {
            SalesWriter writer(shop.database, 0);
            QVERIFY(CentralSync(shop.central, writer).run().reached);
            writer.run([](SalesDatabase& db) { db.connection().exec("delete from Sales"); }).get();
        }
        insertSales(shop.database, sales(5));
        {
            SalesWriter writer(shop.database, 0);
            const CentralSyncResult result = CentralSync(shop.central, writer).run();
            QVERIFY2(result.reached, qPrintable(result.error));
            QCOMPARE(result.sent, 5);
        }
        QCOMPARE(centralRows(shop), 10);

        QVERIFY(QFile::remove(shop.database));
        QFile::remove(shop.database + QStringLiteral("-wal"));
        QFile::remove(shop.database + QStringLiteral("-shm"));
        insertSales(shop.database, sales(5));
        SalesWriter writer(shop.database, 0);
        QVERIFY(CentralSync(shop.central, writer).run().reached);
        QCOMPARE(centralRows(shop), 15);
        PgConnection connection = central();
        QCOMPARE(scalar(connection, "select count(distinct SaleOrigin) from Sales where ShopId=$1", { shop.central.shopId }), 2);
    }

    // An unreachable server costs at most the connect time-out and loses nothing.
    void unreachableServer()
    {
        Shop shop = newShop();
        shop.central.url = "postgresql://tessra@127.0.0.1:1/postgres";
        insertSales(shop.database, sales(3));
        SalesWriter writer(shop.database, 0);
        const CentralSyncResult result = CentralSync(shop.central, writer).run();
        QVERIFY(!result.reached);
        QVERIFY2(result.error.contains(QStringLiteral("127.0.0.1")), qPrintable(result.error));
        QVERIFY(!result.error.contains(QLatin1Char('\n')));
        QCOMPARE(result.waiting, 3);
    }

    // [Central] settings: both keys or nothing; the password deciphered; the target changes
    // with the server and the shop, so a new store receives every sale.
    void settings()
    {
        QTemporaryDir dir;
        IniFile file(dir.filePath(QStringLiteral("SYSTEM.CFG")));
        QVERIFY(!CentralSettings::read(file));
        QVERIFY(file.writeString("Central", "URL", "postgresql://tessra@head-office/sales"));
        QVERIFY(!CentralSettings::read(file));
        QVERIFY(file.writeString("Central", "ShopId", "North"));
        QVERIFY(file.writeString("Central", "Pass", *PasswordCipher::storedForm("s3cret")));
        const std::optional<CentralSettings> read = CentralSettings::read(file);
        QVERIFY(read);
        QCOMPARE(read->password, QByteArray("s3cret"));
        const PgConnection::Parameters parameters = read->connectionParameters();
        QVERIFY(parameters.contains(std::pair<QByteArray, QByteArray>("password", "s3cret")));
        QVERIFY(parameters.contains(std::pair<QByteArray, QByteArray>("connect_timeout", "5")));
        CentralSettings other = *read;
        other.shopId = "South";
        QVERIFY(other.target() != read->target());
        QVERIFY(!read->target().contains("s3cret"));
    }

    // A store made by a newer program is left alone with a clear error.
    void newerSchemaIsRefused()
    {
        PgConnection connection = central();
        CentralSchema::ensure(connection);
        connection.execute("insert into TessraSchema(Version) values(99)");
        const Shop shop = newShop();
        insertSales(shop.database, sales(1));
        SalesWriter writer(shop.database, 0);
        const CentralSyncResult result = CentralSync(shop.central, writer).run();
        connection.execute("delete from TessraSchema where Version=99");
        QVERIFY(!result.reached);
        QVERIFY2(result.error.contains(QStringLiteral("version 99")), qPrintable(result.error));
        QCOMPARE(result.waiting, 1);
    }
};

QTEST_GUILESS_MAIN(TestCentralSync)
#include "tst_centralsync.moc"
