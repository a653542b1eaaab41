/*
 * Copies the central store's sales of a period into a local SQLite sales file for the common view.
 * fill builds one parameterised select on the central Sales table from the filter, then makes sure
 * the store and the file have their tables. In one immediate SQLite transaction it empties the
 * file's Sales and inserts each central row as it streams in, turning texts back into the
 * installation's code page. viewFilter then keeps only the period for the local view, since the
 * store already applied the other conditions.
 */
#include "CentralSnapshot.h"

#include "CentralColumns.h"
#include "CentralSchema.h"
#include "PgConnection.h"

#include "config/CodePage.h"
#include "sales/SalesDatabase.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace {

// Installation code page bytes to UTF-8, the encoding the connection is set to.
QByteArray utf8(const QByteArray& legacy)
{
    return CodePage::toText(legacy).toUtf8();
}

// Pattern for ilike: the value anywhere in the text, with case ignored.
QByteArray like(const QByteArray& legacy)
{
    return '%' + utf8(legacy) + '%';
}

bool allDigits(const QString& text)
{
    // True only for a non-empty run of at most nine ASCII digits. Anything else, such as "12a", a
    // blank field or non-ASCII digits, leaves the PLU range out of the query.
    return !text.isEmpty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c.unicode() < 0x80; });
}

} // namespace

SaleFilter CentralSnapshot::viewFilter(const SaleFilter& filter)
{
    SaleFilter period;
    period.from = filter.from;
    period.to = filter.to;
    return period;
}

void CentralSnapshot::prepare(const QString& path)
{
    SalesDatabase database(path);
    SQLite::Database& db = database.connection();
    // ShopId is added only when missing, so calling prepare on a prepared file changes nothing.
    SQLite::Statement hasShop(db, "select 1 from pragma_table_info('Sales') where name='ShopId'");
    if (!hasShop.executeStep())
        db.exec("alter table Sales add ShopId varchar(30)");
}

qint64 CentralSnapshot::fill(const CentralSettings& settings, const SaleFilter& filter, const QByteArray& shopId, const QString& path)
{
    const CentralTable& table = CentralTables::sales();
    QByteArray sql = "select ShopId";
    for (const CentralColumn& column : table.columns)
        sql += ',' + column.sqlName() + (column.kind == CentralColumn::Kind::Time ? "::text" : "");
    sql += " from Sales where Saletime>=$1 and Saletime<=$2";
    QList<PgConnection::Value> values { filter.from.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1(),
                                        filter.to.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1() };
    // Each condition's "#" becomes the number of its own parameter. With a shop and a scale given,
    // the shop is $3 and the scale is $4.
    const auto add = [&sql, &values](const char* condition, const QByteArray& value) {
        values << value;
        sql += QByteArray(condition).replace('#', "$" + QByteArray::number(values.size()));
    };
    if (!shopId.isEmpty())
        add(" and ShopId=#", utf8(shopId));
    if (!filter.scale.isEmpty())
        add(" and ScaleId ilike #", like(filter.scale));
    if (!filter.pluName.isEmpty())
        add(" and PluName ilike #", like(filter.pluName));
    // The range is used only when both ends pass, and the ends are sent as text.
    if (allDigits(filter.lfcodeFirst) && allDigits(filter.lfcodeLast)) {
        add(" and Lfcode>=#", filter.lfcodeFirst.toLatin1());
        add(" and Lfcode<=#", filter.lfcodeLast.toLatin1());
    }

    // The store is reached and its tables checked before the file is touched. A store that cannot
    // be reached therefore leaves the file as it was.
    PgConnection connection(settings.connectionParameters());
    CentralSchema::ensure(connection);

    prepare(path);
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    // Waits up to ten seconds for another writer of the file instead of failing at once.
    db.setBusyTimeout(10000);

    QByteArray insertSql = "insert into Sales(ShopId," + table.localColumnList() + ") values(?";
    for (qsizetype i = 0; i < table.columns.size(); ++i)
        insertSql += ",?";
    insertSql += ')';

    // The delete and all the inserts commit together. When the store fails while rows stream,
    // commit is never reached and the transaction's destructor rolls back, so the file keeps its
    // old rows.
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    db.exec("delete from Sales");
    SQLite::Statement insert(db, insertSql.toStdString());
    qint64 rows = 0;
    connection.forEachRow(sql, values, [&](const PgConnection::Row& row) {
        // Column 0 is ShopId. The local columns follow and are bound from index 2, because SQLite
        // counts parameters from 1.
        insert.bind(1, CodePage::fromText(QString::fromUtf8(*row.at(0))).toStdString());
        for (qsizetype i = 0; i < table.columns.size(); ++i) {
            const int index = static_cast<int>(i) + 2;
            const PgConnection::Value& value = row.at(i + 1);
            if (!value) {
                insert.bind(index);
                continue;
            }
            switch (table.columns.at(i).kind) {
            case CentralColumn::Kind::Text:
                insert.bind(index, CodePage::fromText(QString::fromUtf8(*value)).toStdString());
                break;
            case CentralColumn::Kind::Integer:
                insert.bind(index, static_cast<int64_t>(value->toLongLong()));
                break;
            case CentralColumn::Kind::Real:
                insert.bind(index, value->toDouble());
                break;
            case CentralColumn::Kind::Time:
                // Keeps the first 19 characters, so a time text with a fraction of a second keeps
                // only its date and whole seconds.
                insert.bind(index, value->left(19).toStdString());
                break;
            }
        }
        // reset lets the one prepared statement take the next row.
        insert.exec();
        insert.reset();
        ++rows;
        return true;
    });
    transaction.commit();
    return rows;
}
