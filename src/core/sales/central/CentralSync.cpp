/*
 * Sends the local sales the central store has not confirmed. run first numbers the rows and gets
 * the file's origin, checks the central tables and reads the confirmed marks. Then, for each
 * table, it loops: take a batch after the last SaleNo, ask for the next one at once, send the
 * current one, and queue its confirmation. All local work goes through the sales writer as
 * futures, so reading and confirming overlap with the transfer. At the end it counts what still
 * waits, also after an error.
 */
#include "CentralSync.h"

#include "CentralColumns.h"
#include "CentralOutbox.h"
#include "CentralSchema.h"
#include "PgConnection.h"

#include "sales/SalesWriter.h"

#include <SQLiteCpp/Database.h>

#include <future>

namespace {

// The savepoint lets the fast COPY fail on a duplicate key without losing the transaction. Only a
// unique violation falls back; any other error propagates and the transaction is abandoned.
void sendBatch(PgConnection& connection, const CentralTable& table, const QByteArray& copyText)
{
    const QByteArray columns = table.centralColumnList();
    connection.inTransaction("begin; savepoint direct", [&](PgConnection& connection) {
        try {
            connection.copyIn("copy " + QByteArray(table.central) + '(' + columns + ") from stdin", copyText);
        } catch (const CentralError& error) {
            if (!error.uniqueViolation())
                throw;
            connection.execute("rollback to savepoint direct");
            const QByteArray incoming = "Incoming" + QByteArray(table.central);
            // The temporary table has the central table's columns and empties itself at commit, so
            // one made for an earlier batch on this connection is reused empty.
            connection.execute("create temporary table if not exists " + incoming + " (like " + table.central + ") on commit delete rows");
            connection.copyIn("copy " + incoming + '(' + columns + ") from stdin", copyText);
            // Rows the store already has are skipped and the rest are added, so the whole batch
            // ends up stored once.
            connection.execute("insert into " + QByteArray(table.central) + '(' + columns + ") select " + columns + " from " + incoming
                               + " on conflict do nothing");
        }
    });
}

// libpq's messages run over several lines; the first says what happened.
QString firstLine(const char* message)
{
    return QString::fromUtf8(message).section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace

CentralSync::CentralSync(CentralSettings settings, SalesWriter& writer)
    : FSettings(std::move(settings))
    , FWriter(writer)
{
}

CentralSyncResult CentralSync::run()
{
    CentralSyncResult result;
    const QByteArray target = FSettings.target();
    qint64 origin = 0;
    try {
        // Numbering must finish before anything is read. A failure here returns before waiting is
        // counted, so waiting stays 0.
        origin = FWriter.run([](SalesDatabase& db) { return CentralOutbox::prepare(db.connection()); }).get();
    } catch (const std::exception& e) {
        result.error = firstLine(e.what());
        return result;
    }

    // Holds the previous batch's confirmation, collected before the next is queued and before run
    // returns. At most one is then pending, and its error is seen.
    std::future<void> lastConfirmation;
    try {
        PgConnection connection(FSettings.connectionParameters());
        CentralSchema::ensure(connection);
        const CentralOutbox::Marks marks = FWriter.run([target](SalesDatabase& db) { return CentralOutbox::marks(db.connection(), target); }).get();
        for (const CentralTable* table : CentralTables::all()) {
            // Captures by value, so each queued read uses the table, start and limit of the moment
            // it was asked for.
            const auto read = [this, table, origin](qint64 after) {
                return FWriter.run([=, shopId = FSettings.shopId, limit = FBatchRows](SalesDatabase& db) {
                    return CentralOutbox::next(db.connection(), *table, shopId, origin, after, limit);
                });
            };
            // Starts after the highest SaleNo confirmed for this table. Each later read starts
            // after the batch just taken.
            std::future<CentralOutbox::Batch> coming = read(marks.of(*table));
            for (;;) {
                // Checked before waiting on each batch. The catch below records the stop message
                // as the error, and the batch already asked for is not sent.
                if (FStop && FStop())
                    throw std::runtime_error(FStopMessage.toStdString());
                CentralOutbox::Batch batch = coming.get();
                if (batch.rows == 0)
                    break;
                // Asked before sending, so the writer reads the next batch while this one travels.
                coming = read(batch.lastSaleNo);
                // Sending comes before confirming. A death in between leaves the batch
                // unconfirmed, so it is sent again and absorbed by sendBatch's fallback.
                sendBatch(connection, *table, batch.copyText);
                if (lastConfirmation.valid())
                    lastConfirmation.get();
                lastConfirmation = FWriter.run([target, table, last = batch.lastSaleNo](SalesDatabase& db) {
                    CentralOutbox::confirm(db.connection(), target, *table, last);
                });
                result.sent += batch.rows;
                if (FProgress)
                    FProgress(result.sent);
            }
        }
        if (lastConfirmation.valid())
            lastConfirmation.get();
        // Set only when every table ran dry and every confirmation was collected.
        result.reached = true;
    } catch (const std::exception& e) {
        result.error = firstLine(e.what());
        // The pending confirmation is still awaited so it does not outlive run. Its own error is
        // dropped because the first error is already recorded.
        if (lastConfirmation.valid()) {
            try {
                lastConfirmation.get();
            } catch (const std::exception&) {
            }
        }
    }
    try {
        // Counted from the marks as written, so rows sent but not yet confirmed still count as
        // waiting.
        result.waiting = FWriter.run([target](SalesDatabase& db) { return CentralOutbox::waiting(db.connection(), target); }).get();
    } catch (const std::exception& e) {
        if (result.error.isEmpty())
            result.error = firstLine(e.what());
        // reached is cleared when counting fails, even after a full send.
        result.reached = false;
    }
    return result;
}
