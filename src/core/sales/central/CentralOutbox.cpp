/*
 * Keeps the local sales database ready for the central store and builds the rows to send to it.
 * prepare() gives each unnumbered local sale a SaleNo after a per-table counter and returns the
 * database's random SaleOrigin. next() turns the rows after a given SaleNo into tab-separated copy
 * text with \N for nulls, and confirm() advances a per-target mark once rows are accepted. marks()
 * and waiting() read those marks. next() skips rows whose SaleNo is null, so prepare() must run
 * first for new rows to be sent.
 */
#include "CentralOutbox.h"

#include "CentralColumns.h"

#include "config/CodePage.h"
#include "sales/AccountTime.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QRandomGenerator>

#include <sqlite3.h>

#include <charconv>
#include <cmath>

namespace {

using Kind = CentralColumn::Kind;

bool hasColumn(SQLite::Database& db, const char* table, const char* column)
{
    // Column 1 of table_info is the column's name; the comparison ignores case, as SQLite does for
    // names.
    SQLite::Statement columns(db, std::string("pragma table_info(") + table + ")");
    while (columns.executeStep())
        if (QByteArray(columns.getColumn(1).getText()).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

const char* counterOf(const CentralTable& table)
{
    // Any table other than sales() is taken as the master table.
    return &table == &CentralTables::sales() ? "LastSaleNo" : "LastMasterNo";
}

const char* markOf(const CentralTable& table)
{
    return &table == &CentralTables::sales() ? "SalesNo" : "MasterNo";
}

// Numbers the rows without a number after the counter, in the order of their row numbers. The
// numbers keep the gaps between row numbers, which costs nothing and lets one statement do it.
void numberNewRows(SQLite::Database& db, const CentralTable& table)
{
    const std::string name = table.local;
    SQLite::Statement range(db, "select min(ID), max(ID) from " + name + " where SaleNo is null");
    // No unnumbered rows leaves min(ID) null, and then nothing is numbered and the counter stays
    // as it is.
    if (!range.executeStep() || range.getColumn(0).isNull())
        return;
    const qint64 first = range.getColumn(0).getInt64();
    const qint64 last = range.getColumn(1).getInt64();
    // reset ends the select before the updates run on the same connection.
    range.reset();
    const qint64 counter = db.execAndGet(std::string("select ") + counterOf(table) + " from CentralIdentity").getInt64();
    // Example: unnumbered IDs 5, 7 and 8 with counter 10 get SaleNo ID − 5 + 11, that is 11, 13
    // and 14. The counter then becomes 10 + 1 + 8 − 5 = 14, the highest number given.
    SQLite::Statement number(db, "update " + name + " set SaleNo=ID-?+? where SaleNo is null");
    number.bind(1, static_cast<int64_t>(first));
    number.bind(2, static_cast<int64_t>(counter + 1));
    number.exec();
    SQLite::Statement advance(db, std::string("update CentralIdentity set ") + counterOf(table) + "=?");
    advance.bind(1, static_cast<int64_t>(counter + 1 + last - first));
    advance.exec();
}

// Escapes backslash, TAB, LF and CR, so that no value can end its field or its row early; NUL
// bytes are dropped.
void appendEscaped(QByteArray& out, QByteArrayView text)
{
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            break;
        default:
            out += c;
        }
    }
}

void appendText(QByteArray& out, QByteArrayView bytes)
{
    // Pure ASCII goes as it is; any byte from 0x80 up means the text is in the legacy code page,
    // and it is converted to UTF-8 first.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        appendEscaped(out, bytes);
    else
        appendEscaped(out, CodePage::toText(bytes).toUtf8());
}

void appendInteger(QByteArray& out, qint64 value)
{
    // 24 bytes hold any 64-bit integer with its sign (at most 20 characters), so to_chars always
    // fits.
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, written.ptr - buffer);
}

void appendReal(QByteArray& out, double value)
{
    // NaN and infinities have no numeric form, so they go as null.
    if (!std::isfinite(value)) {
        out += "\\N";
        return;
    }
    char buffer[40];
    // Written with 15 significant digits in general form.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    out.append(buffer, written.ptr - buffer);
}

void appendValue(QByteArray& out, const SQLite::Column& column, Kind kind)
{
    const int type = column.getType();
    if (type == SQLITE_NULL) {
        out += "\\N";
        return;
    }
    switch (kind) {
    case Kind::Text:
        appendText(out, QByteArrayView(static_cast<const char*>(column.getBlob()), column.getBytes()));
        return;
    case Kind::Integer:
        if (type == SQLITE_INTEGER) {
            appendInteger(out, column.getInt64());
        } else {
            const double value = column.getDouble();
            // A real in an integer column is rounded to the nearest whole number. When it is
            // non-finite or beyond ±9e18, still inside the 64-bit range, it goes as null instead
            // of overflowing.
            if (std::isfinite(value) && std::fabs(value) < 9e18)
                appendInteger(out, static_cast<qint64>(std::llround(value)));
            else
                out += "\\N";
        }
        return;
    case Kind::Real:
        // A whole number stored in a real column is written without a decimal point.
        if (type == SQLITE_INTEGER)
            appendInteger(out, column.getInt64());
        else
            appendReal(out, column.getDouble());
        return;
    case Kind::Time: {
        const QByteArrayView text(static_cast<const char*>(column.getBlob()), column.getBytes());
        // A time is copied only when it is text of exactly the database form's length that also
        // parses. Anything else goes as null, so a bad value never makes the batch fail.
        if (type == SQLITE_TEXT && text.size() == AccountTime::DatabaseFormLength && AccountTime::parseDatabase(text))
            out += text;
        else
            out += "\\N";
        return;
    }
    }
}

} // namespace

qint64 CentralOutbox::Marks::of(const CentralTable& table) const
{
    return &table == &CentralTables::sales() ? sales : master;
}

qint64 CentralOutbox::prepare(SQLite::Database& db)
{
    // IMMEDIATE takes the write lock at once, so every schema change and all the numbering commit
    // together or not at all.
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    db.exec("create table if not exists CentralIdentity(SaleOrigin integer, LastSaleNo integer, LastMasterNo integer)");
    db.exec("create table if not exists CentralMark(Target varchar(64) primary key, SalesNo integer, MasterNo integer)");
    // The identity row is made only once per database; later calls keep its origin and counters.
    if (db.execAndGet("select count(*) from CentralIdentity").getInt() == 0) {
        SQLite::Statement insert(db, "insert into CentralIdentity(SaleOrigin,LastSaleNo,LastMasterNo) values(?,0,0)");
        // Positive, so it reads the same in every tool.
        insert.bind(1, static_cast<int64_t>(QRandomGenerator::system()->generate64() >> 1));
        insert.exec();
    }
    for (const CentralTable* table : CentralTables::all()) {
        // The column and its index are added only where missing, so repeated calls change nothing.
        if (!hasColumn(db, table->local, "SaleNo"))
            db.exec(std::string("alter table ") + table->local + " add SaleNo integer");
        db.exec(std::string("create index if not exists ") + table->local + "_SaleNo on " + table->local + "(SaleNo)");
        numberNewRows(db, *table);
    }
    const qint64 origin = db.execAndGet("select SaleOrigin from CentralIdentity").getInt64();
    transaction.commit();
    return origin;
}

CentralOutbox::Marks CentralOutbox::marks(SQLite::Database& db, const QByteArray& target)
{
    SQLite::Statement read(db, "select SalesNo, MasterNo from CentralMark where Target=?");
    read.bind(1, target.toStdString());
    Marks marks;
    // With no row for the target, Marks is returned as default-constructed.
    if (read.executeStep()) {
        marks.sales = read.getColumn(0).getInt64();
        marks.master = read.getColumn(1).getInt64();
    }
    return marks;
}

void CentralOutbox::confirm(SQLite::Database& db, const QByteArray& target, const CentralTable& table, qint64 lastSaleNo)
{
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    // The insert creates the target's row with both marks at zero on its first confirm and leaves
    // an existing row alone.
    SQLite::Statement add(db, "insert or ignore into CentralMark(Target,SalesNo,MasterNo) values(?,0,0)");
    add.bind(1, target.toStdString());
    add.exec();
    const std::string column = markOf(table);
    // The "<" condition keeps a mark from moving back, so a repeated or late confirm of an earlier
    // batch changes nothing.
    SQLite::Statement mark(db, "update CentralMark set " + column + "=? where Target=? and " + column + "<?");
    mark.bind(1, static_cast<int64_t>(lastSaleNo));
    mark.bind(2, target.toStdString());
    mark.bind(3, static_cast<int64_t>(lastSaleNo));
    mark.exec();
    transaction.commit();
}

CentralOutbox::Batch CentralOutbox::next(SQLite::Database& db, const CentralTable& table, const QByteArray& shopId, qint64 origin,
                                         qint64 afterSaleNo, qint64 limit)
{
    // Rows come in SaleNo order up to limit, so lastSaleNo ends as the batch's highest and the
    // next call can start after it.
    SQLite::Statement rows(db, "select SaleNo," + table.localColumnList().toStdString() + " from " + table.local
                                   + " where SaleNo>? order by SaleNo limit ?");
    rows.bind(1, static_cast<int64_t>(afterSaleNo));
    rows.bind(2, static_cast<int64_t>(limit));
    // The shop id and origin are the same on every row, so their escaped text is built only once.
    QByteArray lead;
    appendText(lead, shopId);
    lead += '\t';
    appendInteger(lead, origin);
    lead += '\t';

    Batch batch;
    // When no row matches, the batch comes back as Batch's defaults.
    while (rows.executeStep()) {
        const qint64 saleNo = rows.getColumn(0).getInt64();
        batch.copyText += lead;
        appendInteger(batch.copyText, saleNo);
        for (int i = 0; i < table.columns.size(); ++i) {
            batch.copyText += '\t';
            appendValue(batch.copyText, rows.getColumn(i + 1), table.columns.at(i).kind);
        }
        batch.copyText += '\n';
        batch.lastSaleNo = saleNo;
        ++batch.rows;
    }
    return batch;
}

qint64 CentralOutbox::waiting(SQLite::Database& db, const QByteArray& target)
{
    const Marks confirmed = marks(db, target);
    qint64 count = 0;
    for (const CentralTable* table : CentralTables::all()) {
        // Rows not yet numbered count as waiting, as well as those above the target's confirmed
        // mark for that table.
        SQLite::Statement rows(db, std::string("select count(*) from ") + table->local + " where SaleNo is null or SaleNo>?");
        rows.bind(1, static_cast<int64_t>(confirmed.of(*table)));
        if (rows.executeStep())
            count += rows.getColumn(0).getInt64();
    }
    return count;
}
