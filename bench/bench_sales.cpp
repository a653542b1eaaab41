// Storing sales: 1,000,000 sale records of the standard layout, as 100 scales of 10,000 records
// each, decoded from their 128 bytes and stored through the sales database (prepared statements,
// one transaction per scale with its upload journal and the rows the account files still need),
// against the SQLite C API inserting the same rows, decoded beforehand, with one prepared
// statement in transactions of the same size into the same tables, measured in the same run.
// Prints both rates and their ratio; never fails on time.
#include "SimSales.h"

#include "ScaleConfig.h"

#include "sales/AccountTime.h"
#include "sales/DepartmentTable.h"
#include "sales/SaleRecord.h"
#include "sales/SalesDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// 100 scales of 10,000 records give the 1,000,000 rows stored per round by each side, and the
// check in ours() compares against this product.
constexpr int kScales = 100;
constexpr int kPerScale = 10000;
constexpr int kRounds = 3;

// One reference row: the decoded account plus both times already formatted, so the timed raw loop
// only binds and steps. With a length of -1 SQLite reads text up to the first NUL, which the extra
// character leaves room for.
struct RawRow {
    TNewAccount account;
    char saletime[AccountTime::DatabaseFormLength + 1];
    char onlineTime[AccountTime::DatabaseFormLength + 1];
};

// Any SQLite failure ends the whole run with exit code 1, printing SQLite's message for the
// handle.
void fail(sqlite3* db, const char* what)
{
    std::fprintf(stderr, "bench_sales: %s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
}

// A database file with the program's tables, indexes and settings (WAL, full syncs).
QString freshDatabase(const QTemporaryDir& dir, const QString& name)
{
    // The file and its -wal and -shm companions are removed so that a round never starts on the
    // rows or journal of the round before.
    const QString path = dir.filePath(name);
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    { SalesDatabase create(path); }
    return path;
}

double ours(const QTemporaryDir& dir, const std::vector<UploadBatch>& batches)
{
    const QString path = freshDatabase(dir, QStringLiteral("ours.db"));
    SalesDatabase db(path);
    // The department table is built before the timer starts, so only the store calls are measured.
    const DepartmentTable departments;
    QElapsedTimer timer;
    timer.start();
    qsizetype stored = 0;
    for (const UploadBatch& batch : batches)
        stored += db.store(batch, departments).stored;
    const double seconds = timer.nsecsElapsed() / 1e9;
    // A store that skipped rows would look fast, so any count other than 1,000,000 aborts instead
    // of printing a rate.
    if (stored != qsizetype(kScales) * kPerScale) {
        std::fprintf(stderr, "bench_sales: stored %lld rows\n", static_cast<long long>(stored));
        std::exit(1);
    }
    return seconds;
}

double raw(const QTemporaryDir& dir, const std::vector<std::vector<RawRow>>& scales)
{
    const QString path = freshDatabase(dir, QStringLiteral("raw.db"));
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        fail(db, "open");
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db,
                           "insert into Sales(ScaleId,user,lfcode,PluName,UnitPrice,WeightUnit,TotalPrice,Weight,saletime,OnlineTime,"
                           "rebate,quantity,Clerk) values(?,?,?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &insert, nullptr)
        != SQLITE_OK)
        fail(db, "prepare");
    QElapsedTimer timer;
    timer.start();
    for (const std::vector<RawRow>& rows : scales) {
        // There is one transaction per scale, 10,000 rows each, matching the one transaction per
        // scale that store() uses.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const RawRow& row : rows) {
            const TNewAccount& a = row.account;
            // SQLITE_STATIC makes SQLite use the caller's buffers without copying them; the rows
            // vector lives on past every step and reset.
            sqlite3_bind_text(insert, 1, a.ScaleId.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_int64(insert, 2, a.user);
            sqlite3_bind_int64(insert, 3, a.lfcode);
            sqlite3_bind_text(insert, 4, a.PluName.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_double(insert, 5, a.UnitPrice);
            sqlite3_bind_int64(insert, 6, a.WeightUnit);
            sqlite3_bind_double(insert, 7, a.TotalPrice);
            sqlite3_bind_double(insert, 8, a.Weight);
            sqlite3_bind_text(insert, 9, row.saletime, -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 10, row.onlineTime, -1, SQLITE_STATIC);
            sqlite3_bind_int64(insert, 11, a.rebate);
            sqlite3_bind_int64(insert, 12, a.quantity);
            sqlite3_bind_int64(insert, 13, a.Clerk);
            if (sqlite3_step(insert) != SQLITE_DONE)
                fail(db, "insert");
            // The reset lets the same prepared statement run again. Its bindings stay in place,
            // but every one of the 13 is set anew for the next row.
            sqlite3_reset(insert);
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(db, "commit");
    }
    // The timer is read before finalize and close, so closing the database is not counted, just as
    // the SalesDatabase in ours() is destroyed after its time is read.
    const double seconds = timer.nsecsElapsed() / 1e9;
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return seconds;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ScaleConfig scale;
    scale.pluClass = ScaleConfig::PluClass::NoLimit;
    scale.kind = "LS";

    std::vector<UploadBatch> batches;
    std::vector<std::vector<RawRow>> rows;
    for (int s = 0; s < kScales; ++s) {
        UploadBatch batch;
        batch.ScaleId = "10.0." + QByteArray::number(s / 250) + '.' + QByteArray::number(2 + s % 250);
        const QList<QByteArray> records = SimSales::generate(kPerScale, static_cast<quint32>(s + 1), scale, QDate::currentDate());
        std::vector<RawRow> decoded(records.size());
        for (qsizetype i = 0; i < records.size(); ++i) {
            batch.add(static_cast<quint32>(i), records.at(i));
            RawRow& row = decoded[static_cast<size_t>(i)];
            // Decoding and time formatting for the reference happen here, outside any timing; this
            // is what "decoded beforehand" means in the printout.
            row.account = SaleRecord::decode(records.at(i), AccountLayout::Standard, batch.decoding);
            row.account.ScaleId = batch.ScaleId;
            AccountTime::formatDatabase(row.account.saletime, row.saletime);
            AccountTime::formatDatabase(row.account.OnlineTime, row.onlineTime);
        }
        batches.push_back(std::move(batch));
        rows.push_back(std::move(decoded));
    }

    std::vector<double> ourTimes;
    std::vector<double> rawTimes;
    // Each round writes both databases into fresh files, the reference first.
    for (int round = 0; round < kRounds; ++round) {
        rawTimes.push_back(raw(dir, rows));
        ourTimes.push_back(ours(dir, batches));
    }
    // The best round is used because slower rounds mostly measure other load on the machine.
    const double ourBest = *std::min_element(ourTimes.begin(), ourTimes.end());
    const double rawBest = *std::min_element(rawTimes.begin(), rawTimes.end());
    const double records = double(kScales) * kPerScale;
    std::printf("sales stored: %d scales x %d records, best of %d rounds\n", kScales, kPerScale, kRounds);
    std::printf("  sales database (decode, journal, account-file outbox): %.2f s, %.0f records/s\n", ourBest, records / ourBest);
    std::printf("  SQLite C API, rows decoded beforehand:                 %.2f s, %.0f records/s\n", rawBest, records / rawBest);
    // rawBest / ourBest is our rate over the raw rate. For example, 2.0 s raw against 2.5 s ours
    // gives 0.80x, exactly the goal.
    std::printf("  rate ratio (ours / raw): %.2fx (goal: at least 0.8x)\n", rawBest / ourBest);
    return 0;
}
