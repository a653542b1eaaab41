// Sending sales to the central store: 1,000,000 sales of a shop's database synced to a real
// PostgreSQL server started for the run (read from SQLite through the sales writer, turned into
// COPY text, sent in batches of one transaction each, confirmed in the shop's database), against
// psql's \copy of the same rows, as a file of the same text, into the same table with the same
// indexes, measured in the same run. The numbering of the rows, done once when a file first meets
// the central store, is timed on its own. Prints both rates and their ratio; never fails on time.
#include "PostgresServer.h"

#include "sales/SalesDatabase.h"
#include "sales/SalesWriter.h"
#include "sales/central/CentralColumns.h"
#include "sales/central/CentralOutbox.h"
#include "sales/central/CentralSchema.h"
#include "sales/central/CentralSync.h"
#include "sales/central/PgConnection.h"

#include <SQLiteCpp/Database.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSales = 1000000;
constexpr int kRounds = 3;

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "bench_central: %s\n", qPrintable(what));
    std::exit(1);
}

void emptyCentralTable(const CentralSettings& central)
{
    PgConnection connection(central.connectionParameters());
    connection.execute("truncate Sales; checkpoint");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    PostgresServer server;
    if (!server.unavailable().isEmpty())
        fail(server.unavailable());
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("TESSRA.db"));
    {
        SalesDatabase created(database);
        created.connection().exec(
            "insert into Sales(ScaleId,User,Lfcode,PluName,UnitPrice,WeightUnit,TotalPrice,Weight,Saletime,OnlineTime,rebate,quantity,Clerk) "
            "with recursive n(i) as (select 1 union all select i+1 from n where i<1000000) "
            "select '192.168.1.'||(i%98+1),i%5,i%20000+1,'Article number '||(i%20000+1),(i%900+100)*0.01,4,(i%9000+100)*0.01,(i%2000+1)*0.001,"
            "printf('2024-03-%02d %02d:%02d:%02d',i%28+1,i%24,i%60,(i*7)%60),printf('2024-03-%02d 00:00:00',i%28+1),0,1,i%10 from n");
    }
    CentralSettings central;
    central.url = server.url();
    central.shopId = "Bench";
    SalesWriter writer(database, 0);
    if (!writer.openError().isEmpty())
        fail(writer.openError());

    QElapsedTimer timer;
    timer.start();
    const qint64 origin = writer.run([](SalesDatabase& db) { return CentralOutbox::prepare(db.connection()); }).get();
    const double numbering = timer.elapsed() / 1000.0;

    // The reference's input: the very rows the sync sends, as one COPY text file.
    const QString copyFile = dir.filePath(QStringLiteral("sales.copy"));
    {
        const CentralOutbox::Batch all = writer.run([origin](SalesDatabase& db) {
                                                   return CentralOutbox::next(db.connection(), CentralTables::sales(), "Bench", origin, 0, kSales);
                                               }).get();
        if (all.rows != kSales)
            fail(QStringLiteral("%1 rows read instead of %2").arg(all.rows).arg(kSales));
        QFile file(copyFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(all.copyText) != all.copyText.size())
            fail(copyFile + QStringLiteral(": cannot be written"));
    }
    {
        PgConnection connection(central.connectionParameters());
        CentralSchema::ensure(connection);
    }
    const QString copyCommand = QStringLiteral("\\copy Sales(%1) from '%2'").arg(QString::fromLatin1(CentralTables::sales().centralColumnList()), copyFile);

    std::vector<double> ours;
    std::vector<double> reference;
    for (int round = 0; round < kRounds; ++round) {
        emptyCentralTable(central);
        QProcess psql;
        psql.setProcessChannelMode(QProcess::MergedChannels);
        timer.restart();
        psql.start(server.binDirectory() + QStringLiteral("/psql"),
                   { QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"),
                     QString::fromLatin1(server.url()), QStringLiteral("-c"), copyCommand });
        if (!psql.waitForFinished(600000) || psql.exitCode() != 0)
            fail(QStringLiteral("psql \\copy failed: ") + QString::fromLocal8Bit(psql.readAll()));
        reference.push_back(timer.elapsed() / 1000.0);

        emptyCentralTable(central);
        writer.run([](SalesDatabase& db) { db.connection().exec("delete from CentralMark"); }).get();
        timer.restart();
        const CentralSyncResult result = CentralSync(central, writer).run();
        ours.push_back(timer.elapsed() / 1000.0);
        if (!result.reached || result.sent != kSales)
            fail(QStringLiteral("sync: %1 sent: %2").arg(result.sent).arg(result.error));
    }
    std::sort(ours.begin(), ours.end());
    std::sort(reference.begin(), reference.end());
    const double ourBest = ours.front();
    const double referenceBest = reference.front();
    std::printf("central store: %d sales, best of %d rounds, PostgreSQL server of this machine\n", kSales, kRounds);
    std::printf("  sync (SQLite read, COPY batches of %lld, confirmations): %.2f s, %.0f sales/s\n",
                static_cast<long long>(CentralSync::DefaultBatchRows), ourBest, kSales / ourBest);
    std::printf("  psql \\copy of the same rows from a file:               %.2f s, %.0f sales/s\n", referenceBest, kSales / referenceBest);
    std::printf("  rate ratio (sync / \\copy): %.2fx (goal: at least 0.7x)\n", referenceBest / ourBest);
    std::printf("  numbering the rows when the file first meets the store: %.2f s (once)\n", numbering);
    return 0;
}
