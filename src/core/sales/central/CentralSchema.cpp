/*
 * Brings the central PostgreSQL store to the table version this program knows. ensure reads the
 * version from TessraSchema and returns at once when it matches. It refuses a store of a newer
 * version. Otherwise, in one transaction under an advisory lock, it reads the version again, makes
 * the tables, indexes and unit names, and records the version. The second read lets a shop that
 * waited for the lock see the work of the shop that held it.
 */
#include "CentralSchema.h"

#include "CentralColumns.h"
#include "PgConnection.h"

#include "images/WeightUnits.h"

namespace {

// Any number that is the same for every program that changes this store.
constexpr char SchemaLock[] = "select pg_advisory_xact_lock(7305411201)";

// Zero stands for a store without TessraSchema, or with that table empty or holding only nulls.
int currentVersion(PgConnection& connection)
{
    // to_regclass yields null rather than an error for a missing table, so the test also works on
    // an empty store. PostgreSQL sends booleans as the text "t" or "f".
    const auto exists = connection.query("select to_regclass('tessraschema') is not null");
    if (exists.isEmpty() || exists.first().first() != QByteArray("t"))
        return 0;
    // max over no rows is null, and the null Value check turns that into version 0.
    const auto rows = connection.query("select max(Version) from TessraSchema");
    return rows.isEmpty() || !rows.first().first() ? 0 : rows.first().first()->toInt();
}

// Each central table starts with the shop's identity for a sale, then the local columns with their
// central types. The composite key is what makes a batch sent twice harmless.
QByteArray createTable(const CentralTable& table)
{
    QByteArray sql = "create table " + QByteArray(table.central) + "(ShopId text not null, SaleOrigin bigint not null, SaleNo bigint not null";
    for (const CentralColumn& column : table.columns)
        sql += ',' + column.sqlName() + ' ' + column.centralType();
    sql += ", primary key(ShopId, SaleOrigin, SaleNo))";
    return sql;
}

// Every statement runs in the caller's transaction, so a failure part way leaves none of these
// tables behind.
void createVersion1(PgConnection& connection)
{
    connection.execute(createTable(CentralTables::sales()));
    connection.execute("create index Sales_Saletime on Sales(Saletime);"
                       "create index Sales_Shop_Saletime on Sales(ShopId, Saletime);"
                       "create index Sales_ScaleId on Sales(ScaleId);"
                       "create index Sales_Lfcode on Sales(Lfcode);"
                       "create index Sales_TickNo on Sales(TickNo)");
    connection.execute(createTable(CentralTables::salesMaster()));
    connection.execute("create index SalesMaster_Saletime on SalesMaster(Saletime);"
                       "create index SalesMaster_Shop_Saletime on SalesMaster(ShopId, Saletime);"
                       "create index SalesMaster_ScaleIp on SalesMaster(ScaleIp);"
                       "create index SalesMaster_TickNo on SalesMaster(TickNo)");
    connection.execute("create table WeighUnitTable(UnitId integer primary key, UnitName text)");
    // One row per unit index, from 0 to WeightUnits::Count - 1, keyed by that index.
    for (int unit = 0; unit < WeightUnits::Count; ++unit)
        connection.query("insert into WeighUnitTable(UnitId,UnitName) values($1,$2)",
                         { QByteArray::number(unit), QByteArray(WeightUnits::unit(unit).text) });
}

} // namespace

void CentralSchema::ensure(PgConnection& connection)
{
    const int version = currentVersion(connection);
    if (version == Version)
        return;
    if (version > Version)
        throw CentralError(QStringLiteral("the central store has tables of version %1; this program knows version %2 only").arg(version).arg(Version));
    connection.inTransaction("begin", [](PgConnection& connection) {
        connection.execute(SchemaLock);
        // Another shop may have made the tables while this one waited for the lock.
        const int found = currentVersion(connection);
        // found is 0 only when no other shop made the tables first. A shop that waited finds them
        // and only records the version, or does nothing when found already equals Version.
        if (found == 0) {
            connection.execute("create table TessraSchema(Version integer not null)");
            createVersion1(connection);
        }
        if (found < Version)
            connection.query("insert into TessraSchema(Version) values($1)", { QByteArray::number(Version) });
    });
}
