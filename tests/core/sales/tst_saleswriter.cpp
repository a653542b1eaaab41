#include "SaleRecordBytes.h"

#include "sales/SalesWriter.h"

#include "TempHome.h"

#include <SQLiteCpp/Database.h>

#include <QDir>
#include <QMutex>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

QByteArray saleOn(const QDate& day, int plu)
{
    auto bcd = [](int v) { return static_cast<char>((v / 10) << 4 | v % 10); };
    const char time[6] = { bcd(day.month()), bcd(day.day()), 9, 0, 0, bcd(day.year() % 100) };
    const char lfcode[3] = { 0, bcd(plu / 100 % 100), bcd(plu % 100) };
    return appleRecord().at(3, QByteArrayView(lfcode, 3)).at(18, QByteArrayView(time, 6)).at(25, QByteArrayView(time, 6)).bytes;
}

UploadBatch batchOf(const QByteArray& scaleId, const QList<QByteArray>& records)
{
    UploadBatch batch;
    batch.ScaleId = scaleId;
    for (qsizetype i = 0; i < records.size(); ++i)
        batch.add(static_cast<quint32>(i), records.at(i));
    return batch;
}

int salesIn(const QString& path, const QByteArray& scaleId = {})
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    if (scaleId.isEmpty())
        return db.execAndGet("select count(*) from Sales").getInt();
    return db.execAndGet("select count(*) from Sales where ScaleId='" + scaleId.toStdString() + "'").getInt();
}

// A clock the test moves on.
struct TestClock {
    QMutex mutex;
    QDateTime now;

    Clock clock()
    {
        return [this] {
            QMutexLocker lock(&mutex);
            return now;
        };
    }
    void set(const QDateTime& when)
    {
        QMutexLocker lock(&mutex);
        now = when;
    }
};

} // namespace

class TestSalesWriter : public QObject
{
    Q_OBJECT
private slots:
    // Sessions on several threads hand their batches to the one writer at once; each learns its
    // rows are committed when its future is ready, and another connection sees them then.
    void parallelSessionsShareTheWriter()
    {
        TempHome home;
        const QString path = home.file(QStringLiteral("DB/TESSRA.db"));
        SalesWriter writer(path, 40);
        QVERIFY(writer.openError().isEmpty());
        const QDate day = QDate::currentDate();
        QList<QThread*> sessions;
        QAtomicInt committedSeen = 0;
        for (int s = 0; s < 4; ++s) {
            sessions.append(QThread::create([&, s] {
                for (int round = 0; round < 5; ++round) {
                    const QByteArray scaleId = "10.0.0." + QByteArray::number(s + 2);
                    QList<QByteArray> records;
                    for (int i = 0; i <= round; ++i)
                        records.append(saleOn(day, 100 * s + i));
                    const StoredBatch stored = writer.store(batchOf(scaleId, records), nullptr).get();
                    if (stored.stored == 1 && salesIn(path, scaleId) == round + 1)
                        committedSeen.fetchAndAddRelaxed(1);
                }
            }));
            sessions.last()->start();
        }
        for (QThread* session : sessions) {
            QVERIFY(session->wait(60000));
            delete session;
        }
        // Each round re-reads the scale's earlier records (never cleared) plus one new one.
        QCOMPARE(committedSeen.loadRelaxed(), 20);
        QCOMPARE(salesIn(path), 20);
    }

    void aFailedJobLeavesTheWriterWorking()
    {
        TempHome home;
        const QString path = home.file(QStringLiteral("DB/TESSRA.db"));
        SalesWriter writer(path, 40);
        std::future<int> failed = writer.run([](SalesDatabase&) -> int { throw std::runtime_error("disk full"); });
        try {
            failed.get();
            QFAIL("the failure did not reach the caller");
        } catch (const std::runtime_error& e) {
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("TESSRA.db: disk full")));
        }
        QCOMPARE(writer.store(batchOf("10.0.0.2", { saleOn(QDate::currentDate(), 1) }), nullptr).get().stored, 1);
    }

    void databaseThatCannotBeOpened()
    {
        TempHome home;
        QVERIFY(QDir().mkpath(home.file(QStringLiteral("DB/TESSRA.db"))));
        SalesWriter writer(home.file(QStringLiteral("DB/TESSRA.db")), 40);
        QVERIFY(writer.openError().contains(QStringLiteral("TESSRA.db")));
        std::future<StoredBatch> stored = writer.store(batchOf("10.0.0.2", { saleOn(QDate::currentDate(), 1) }), nullptr);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, stored.get());
    }

    // A program that runs for days purges once a day, not only when it starts.
    void purgesOnceADay()
    {
        TempHome home;
        const QString path = home.file(QStringLiteral("DB/TESSRA.db"));
        TestClock clock;
        clock.set(QDateTime(QDate(2024, 6, 20), QTime(23, 59)));
        SalesWriter writer(path, 40, clock.clock());
        const StoredBatch stored = writer.store(batchOf("10.0.0.2", { saleOn(QDate(2024, 5, 12), 1), saleOn(QDate(2024, 6, 20), 2) }), nullptr).get();
        writer.delivered({ *stored.pending }).get();
        QCOMPARE(writer.purged().get(), 0);
        clock.set(QDateTime(QDate(2024, 6, 21), QTime(0, 1)));
        QCOMPARE(writer.purged().get(), 0);
        clock.set(QDateTime(QDate(2024, 6, 22), QTime(0, 1)));
        QCOMPARE(writer.purged().get(), 1);
        QCOMPARE(salesIn(path), 1);
    }
};

QTEST_GUILESS_MAIN(TestSalesWriter)
#include "tst_saleswriter.moc"
