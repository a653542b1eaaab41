// Sale views over a month of a busy shop: 1,000,000 sales of 20 scales over 30 days.
// - The standard view's first screen (the model opened on the month, the text of the first 40
//   rows' cells) against the bare indexed query for those 40 rows through the SQLite C API.
// - Grouping the month by scale (the model grouped, the text of every group row) against the same
//   GROUP BY with the same sums through the C API.
// - Scrolling to the end: every row read in order through the model; the peak resident memory
//   before and after, and the rows the model holds at the end.
// Each figure is the median of a few rounds, each measured in the same run as its reference,
// which goes first in every other round.
// Prints the times and their ratios; never fails on time.
#include "BenchCommon.h"
#include "sales/SaleGridModel.h"
#include "sales/SaleReader.h"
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

constexpr int kRows = 1000000;
constexpr int kScales = 20;
constexpr int kDays = 30;
constexpr int kScreen = 40;
constexpr int kRounds = 6; // even: half of them with the reference first

void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "bench_saleviews: %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void fill(const QString& path)
{
    { SalesDatabase create(path); }
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db,
                             "insert into Sales(ScaleId,User,Lfcode,PluName,UnitPrice,WeightUnit,TotalPrice,Weight,Saletime,OnlineTime,rebate,"
                             "quantity,Clerk) values(?,0,?,?,?,4,?,?,?,?,0,1,?)",
                             -1, &insert, nullptr),
          db, "prepare");
    char scale[32];
    char name[32];
    char time[32];
    const int perDay = kRows / kDays;
    for (int i = 0; i < kRows; ++i) {
        const int day = i / perDay + 1;
        const int second = (i % perDay) * 86399 / perDay;
        std::snprintf(scale, sizeof scale, "192.168.0.%d", 2 + i % kScales);
        std::snprintf(name, sizeof name, "PLU %d", i % 500);
        std::snprintf(time, sizeof time, "2024-03-%02d %02d:%02d:%02d", std::min(day, kDays), second / 3600, second / 60 % 60, second % 60);
        const double weight = 0.1 + (i % 97) * 0.013;
        sqlite3_bind_text(insert, 1, scale, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, i % 500 + 1);
        sqlite3_bind_text(insert, 3, name, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 4, 5.5);
        sqlite3_bind_double(insert, 5, weight * 5.5);
        sqlite3_bind_double(insert, 6, weight);
        sqlite3_bind_text(insert, 7, time, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 8, time, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 9, i % 7);
        check(sqlite3_step(insert), db, "insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

SaleFilter month()
{
    SaleFilter filter;
    filter.from = QDateTime(QDate(2024, 3, 1), QTime(0, 0, 0));
    filter.to = QDateTime(QDate(2024, 3, 30), QTime(23, 59, 59));
    return filter;
}

// A statement of ours run through the C API, every column of every row read as the view reads it.
double bare(sqlite3* db, const SqlStatement& statement)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* query = nullptr;
    check(sqlite3_prepare_v2(db, statement.text.constData(), -1, &query, nullptr), db, "prepare");
    int index = 1;
    for (const QVariant& value : statement.values) {
        if (value.typeId() == QMetaType::QByteArray) {
            const QByteArray text = value.toByteArray();
            sqlite3_bind_text(query, index, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(query, index, value.toLongLong());
        }
        ++index;
    }
    std::size_t bytes = 0;
    while (sqlite3_step(query) == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(query); ++i)
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(query, i));
    sqlite3_finalize(query);
    const double ms = timer.nsecsElapsed() / 1e6;
    return bytes > 0 ? ms : ms;
}

long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TESSRA.db"));
    QElapsedTimer filling;
    filling.start();
    fill(path);
    std::printf("bench_saleviews: %d sales of %d scales over %d days written in %.1f s\n", kRows, kScales, kDays, filling.elapsed() / 1000.0);

    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    auto reader = std::make_shared<SaleReader>(path);
    const SaleQuery query(SaleView::Standard, month());
    const int scaleColumn = query.definition().indexOf("ScaleId");

    std::vector<double> screenOurs;
    std::vector<double> openOurs;
    std::vector<double> screenBare;
    std::vector<double> groupOurs;
    std::vector<double> groupBare;
    const auto firstScreen = [&] {
        QElapsedTimer timer;
        timer.start();
        SaleGridModel model(reader);
        model.setQuery(query);
        openOurs.push_back(timer.nsecsElapsed() / 1e6);
        std::size_t characters = 0;
        for (int row = 0; row < kScreen && row < model.rowCount(); ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                characters += static_cast<std::size_t>(model.index(row, column).data().toString().size());
        screenOurs.push_back(timer.nsecsElapsed() / 1e6);
        if (characters == 0)
            std::fprintf(stderr, "bench_saleviews: the first screen is empty\n");
    };
    const auto grouped = [&] {
        SaleGridModel model(reader);
        model.setQuery(query);
        model.waitForTotals();
        QElapsedTimer timer;
        timer.start();
        model.setGrouping({ scaleColumn });
        for (int row = 0; row < model.rowCount(); ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                model.index(row, column).data();
        groupOurs.push_back(timer.nsecsElapsed() / 1e6);
    };
    // Whichever of the two runs second runs faster, on the pages the first has just brought into
    // the caches: every other round the reference goes first, so each is measured first as often.
    for (int round = 0; round < kRounds; ++round) {
        const bool oursFirst = round % 2 == 0;
        if (oursFirst)
            firstScreen();
        screenBare.push_back(bare(db, query.rows({}, kScreen, 0)));
        if (!oursFirst)
            firstScreen();
        if (oursFirst)
            grouped();
        groupBare.push_back(bare(db, query.groups(scaleColumn, {})));
        if (!oursFirst)
            grouped();
    }
    const double screen = BenchCommon::median(screenOurs);
    const double screenRef = BenchCommon::median(screenBare);
    const double group = BenchCommon::median(groupOurs);
    const double groupRef = BenchCommon::median(groupBare);
    std::printf("first screen of the month (%d rows): %.3f ms, the bare indexed query %.3f ms: %.2fx (goal at most 1.2x)\n", kScreen, screen, screenRef,
                screen / screenRef);
    std::printf("  of which opening the model on the month (its first page of %d rows read): %.3f ms\n", SaleGridModel::FirstPageSize, BenchCommon::median(openOurs));
    std::printf("grouping the month by scale: %.1f ms, the same GROUP BY %.1f ms: %.2fx (goal at most 1.5x)\n", group, groupRef, group / groupRef);

    const long before = peakKb();
    QElapsedTimer scrolling;
    scrolling.start();
    SaleGridModel model(reader);
    model.setQuery(query);
    model.waitForTotals();
    const int time = query.definition().indexOf("Saletime") + 1;
    QString last;
    for (int row = 0; row < model.rowCount(); ++row)
        last = model.index(row, time).data().toString();
    std::printf("scrolling to the end: %d rows in %.1f s, last sale %s; peak resident memory %ld kB before, %ld kB after; %lld rows held\n",
                model.rowCount(), scrolling.elapsed() / 1000.0, qPrintable(last), before, peakKb(), static_cast<long long>(model.cachedRows()));
    sqlite3_close(db);
    return 0;
}
