/*
 * Exercises SalesWriter, which stores scale uploads into the sales database, from one thread and
 * from several at once. The helpers build binary sale records for a given day (saleOn, salesOf),
 * hand them to the writer either whole as an UploadBatch or one by one through an UploadStream,
 * and count Sales rows through a separate read-only connection, so a row counts only once it is
 * committed. journalCount reads a scale's journal row through writer.run, the same queue the
 * writes use. TestClock lets the purge test move the writer's clock by hand.
 */
#include "SaleRecordBytes.h"

#include "sales/SalesWriter.h"

#include "TempHome.h"

#include <SQLiteCpp/Database.h>

#include <QDir>
#include <QMutex>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Patches the fixed record from appleRecord: the PLU goes into three BCD bytes at offset 3, and
// the six date bytes go in at both offset 18 and offset 25. For example, plu 1234 gives the bytes
// 0x00, 0x12, 0x34, and 2024-03-15 gives month 0x03, day 0x15 and year 0x24.
QByteArray saleOn(const QDate& day, int plu)
{
    // Packs a two-digit value as BCD, so 47 becomes (4 << 4) | 7 = 0x47; a value above 99 would
    // spill past the high nibble.
    auto bcd = [](int v) { return static_cast<char>((v / 10) << 4 | v % 10); };
    const char time[6] = { bcd(day.month()), bcd(day.day()), 9, 0, 0, bcd(day.year() % 100) };
    // Only the last four digits of plu reach the record, so 7001 and 17001 both give 0x00, 0x70,
    // 0x01.
    const char lfcode[3] = { 0, bcd(plu / 100 % 100), bcd(plu % 100) };
    return appleRecord().at(3, QByteArrayView(lfcode, 3)).at(18, QByteArrayView(time, 6)).at(25, QByteArrayView(time, 6)).bytes;
}

// Numbers the records 0, 1, 2 and so on in list order, the same numbering streamOf gives its
// stream.
UploadBatch batchOf(const QByteArray& scaleId, const QList<QByteArray>& records)
{
    UploadBatch batch;
    batch.ScaleId = scaleId;
    for (qsizetype i = 0; i < records.size(); ++i)
        batch.add(static_cast<quint32>(i), records.at(i));
    return batch;
}

// Opens a fresh read-only connection on every call, so it sees only what the writer has committed;
// an empty scaleId counts the whole table.
int salesIn(const QString& path, const QByteArray& scaleId = {})
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    if (scaleId.isEmpty())
        return db.execAndGet("select count(*) from Sales").getInt();
    return db.execAndGet("select count(*) from Sales where ScaleId='" + scaleId.toStdString() + "'").getInt();
}

// A clock the test moves on.
struct TestClock {
    // Guards now between set on the test thread and calls of the returned clock, which may run on
    // other threads.
    QMutex mutex;
    QDateTime now;

    // The returned callable reads now under the lock on every call, so a later set is seen at
    // once; it captures this, so the TestClock must outlive the writer that holds it.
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

// PLUs run from firstPlu upward, one per record: salesOf(day, 3, 1000) gives PLUs 1000, 1001 and
// 1002.
QList<QByteArray> salesOf(const QDate& day, int count, int firstPlu = 1)
{
    QList<QByteArray> records;
    for (int i = 0; i < count; ++i)
        records.append(saleOn(day, firstPlu + i));
    return records;
}

// Adds every record but never finishes the stream; the caller either calls finish() or drops the
// stream.
std::unique_ptr<UploadStream> streamOf(SalesWriter& writer, const QByteArray& scaleId, const QList<QByteArray>& records)
{
    auto stream = std::make_unique<UploadStream>(writer, scaleId, AccountLayout::Standard, AccountDecoding {}, nullptr);
    for (qsizetype i = 0; i < records.size(); ++i)
        stream->add(static_cast<quint32>(i), records.at(i));
    return stream;
}

// Yields nothing when the scale has no journal row; the tests compare the first field with the
// record count of the latest upload.
std::optional<qint64> journalCount(SalesWriter& writer, const QByteArray& scaleId)
{
    const auto row = writer.run([scaleId](SalesDatabase& database) { return database.journal(scaleId); }).get();
    return row ? std::optional<qint64>(row->first) : std::nullopt;
}

} // namespace

class TestSalesWriter : public QObject
{
    Q_OBJECT
private slots:
    // Sessions on several threads hand their uploads to the one writer at once, as they are read
    // (one of them is stored as it comes, the others whole or after a roll-back); each learns its
    // rows are committed when its future is ready, and another connection sees them then.
    void parallelSessionsShareTheWriter()
    {
        TempHome home;
        const QString path = home.file(QStringLiteral("DB/TESSRA.db"));
        SalesWriter writer(path, 40);
        QVERIFY(writer.openError().isEmpty());
        const QDate day = QDate::currentDate();
        // First is 22 records more than one chunk, so every first upload crosses a chunk boundary.
        constexpr int First = UploadStream::ChunkRecords + 22;
        std::vector<std::thread> sessions;
        // Counts the rounds whose stored count was right and whose rows a separate connection
        // could already see when finish's future was ready.
        std::atomic<int> committedSeen = 0;
        for (int s = 0; s < 4; ++s) {
            sessions.emplace_back([&, s] {
                for (int round = 0; round < 5; ++round) {
                    const QByteArray scaleId = "10.0.0." + QByteArray::number(s + 2);
                    // Round r sends First + r records, of which First + r - 1 are already stored:
                    // round 0 stores all First, every later round stores only the one new record,
                    // and the scale then holds First + r rows.
                    const StoredBatch stored = streamOf(writer, scaleId, salesOf(day, First + round, 1000 * s))->finish().get();
                    if (stored.stored == (round == 0 ? First : 1) && salesIn(path, scaleId) == First + round)
                        ++committedSeen;
                }
            });
        }
        for (std::thread& session : sessions)
            session.join();
        // Each round re-reads the scale's earlier records (never cleared) plus one new one.
        QCOMPARE(committedSeen.load(), 20);
        // Four scales, each holding the First + 4 records of its fifth round.
        QCOMPARE(salesIn(path), 4 * (First + 4));
    }

    // An upload handed over while it is read is stored as it comes, in a transaction that other
    // writes roll back; whichever way it went, each record is stored once, the head an earlier
    // upload stored is skipped, and the lines for the account files match what was stored.
    void streamedUploadStoresEachRecordOnce_data()
    {
        QTest::addColumn<int>("earlier"); // records an earlier upload stored, the scale not cleared
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("firstPlu");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("storedBefore");
        QTest::addColumn<bool>("storedAsItCame");
        QTest::newRow("stored as it came") << 0 << 300 << 1 << "" << 0 << true;
        QTest::newRow("the head an earlier upload stored, longer than a chunk") << 200 << 300 << 1 << "" << 200 << true;
        // 150 records cannot be a resend of a 200-record upload, so nothing counts as stored
        // before; PLUs from 5000 keep them apart from the earlier 200, and the scale ends with 350
        // rows.
        QTest::newRow("fewer records than the journal counts: cleared after all") << 200 << 150 << 5000 << "" << 0 << true;
        // A whole-batch store on another scale lands while the stream is open, so the stream is
        // not stored as it came.
        QTest::newRow("another scale stored meanwhile") << 0 << 300 << 1 << "store" << 0 << false;
        // A stream for another scale is opened before the tested one and finished after it, so the
        // two overlap.
        QTest::newRow("another upload was being stored") << 200 << 300 << 1 << "stream" << 200 << false;
    }
    void streamedUploadStoresEachRecordOnce()
    {
        QFETCH(int, earlier);
        QFETCH(int, records);
        QFETCH(int, firstPlu);
        QFETCH(QString, meanwhile);
        QFETCH(int, storedBefore);
        QFETCH(bool, storedAsItCame);
        TempHome home;
        const QString path = home.file(QStringLiteral("DB/TESSRA.db"));
        SalesWriter writer(path, 40);
        const QDate day = QDate::currentDate();
        const QByteArray scale = "10.0.0.2";
        const QByteArray other = "10.0.0.3";
        // Seeds the scale with earlier records on PLUs 1 and up, which the journal then counts.
        if (earlier > 0)
            QCOMPARE(writer.store(batchOf(scale, salesOf(day, earlier)), nullptr).get().stored, earlier);

        std::unique_ptr<UploadStream> first;
        if (meanwhile == QLatin1String("stream"))
            first = streamOf(writer, other, salesOf(day, 200, 7000));
        const std::unique_ptr<UploadStream> upload = streamOf(writer, scale, salesOf(day, records, firstPlu));
        if (meanwhile == QLatin1String("store"))
            QCOMPARE(writer.store(batchOf(other, salesOf(day, 10, 7000)), nullptr).get().stored, 10);
        const StoredBatch stored = upload->finish().get();
        if (first)
            QCOMPARE(first->finish().get().stored, 200);

        QCOMPARE(stored.read, records);
        QCOMPARE(stored.storedBefore, storedBefore);
        QCOMPARE(stored.stored, records - storedBefore);
        // With the head recognised, the earlier rows are among those read: 200 earlier and 300
        // read give 300 rows. Otherwise the earlier rows add on, as in 200 + 150 = 350.
        QCOMPARE(salesIn(path, scale), (storedBefore > 0 ? 0 : earlier) + records);
        QCOMPARE(salesIn(path, other), meanwhile.isEmpty() ? 0 : meanwhile == QLatin1String("store") ? 10 : 200);
        // The journal ends at the length of the latest upload, not at the number of rows added.
        QCOMPARE(journalCount(writer, scale), std::optional<qint64>(records));
        QCOMPARE(stored.formattedLines.has_value(), storedAsItCame);
        if (stored.formattedLines) {
            // Rebuilds the lines from the returned accounts with the default decoding's price
            // decimals; the writer's text and sheet must match that formatting exactly.
            AccountLines expected;
            for (const TNewAccount& account : stored.accountLines)
                expected.add(account, AccountDecoding {}.priceDecimals);
            QCOMPARE(stored.accountLines.size(), records - storedBefore);
            QCOMPARE(stored.formattedLines->text, expected.text);
            QCOMPARE(stored.formattedLines->sheet, expected.sheet);
        }
    }

    // An upload that ends before its finish (the link broke, the user stopped) stores nothing and
    // leaves no transaction open: the next write commits.
    void unfinishedStreamStoresNothing()
    {
        TempHome home;
        const QString path = home.file(QStringLiteral("DB/TESSRA.db"));
        SalesWriter writer(path, 40);
        const QDate day = QDate::currentDate();
        // Dropping the stream without finish stands for an upload that broke off.
        streamOf(writer, "10.0.0.2", salesOf(day, 300)).reset();
        QCOMPARE(writer.store(batchOf("10.0.0.3", salesOf(day, 3)), nullptr).get().stored, 3);
        QCOMPARE(salesIn(path, "10.0.0.2"), 0);
        QCOMPARE(salesIn(path, "10.0.0.3"), 3);
        // The dropped upload leaves no journal row for its scale either.
        QCOMPARE(journalCount(writer, "10.0.0.2"), std::nullopt);
    }

    // A job that throws hands its exception to the caller through the future, with the database
    // file name put in front of the message, and the writer still stores afterwards.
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
        // A directory standing where the database file should be makes opening fail; the writer is
        // still built, openError names the file, and the store's future throws runtime_error.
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
        // Stores one sale dated 2024-05-12 and one dated 2024-06-20, then reports the batch's
        // pending entry as delivered.
        const StoredBatch stored = writer.store(batchOf("10.0.0.2", { saleOn(QDate(2024, 5, 12), 1), saleOn(QDate(2024, 6, 20), 2) }), nullptr).get();
        writer.delivered({ *stored.pending }).get();
        QCOMPARE(writer.purged().get(), 0);
        clock.set(QDateTime(QDate(2024, 6, 21), QTime(0, 1)));
        // Two minutes into 2024-06-21 nothing is purged yet; on 2024-06-22 one row goes, and one
        // of the two stays.
        QCOMPARE(writer.purged().get(), 0);
        clock.set(QDateTime(QDate(2024, 6, 22), QTime(0, 1)));
        QCOMPARE(writer.purged().get(), 1);
        QCOMPARE(salesIn(path), 1);
    }
};

QTEST_GUILESS_MAIN(TestSalesWriter)
#include "tst_saleswriter.moc"
