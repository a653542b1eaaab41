/*
 * Reads and writes the trace-code table as SQLite rows through SQLiteCpp and keeps them as
 * TraceCodeRecord values in stored order. load copies every row into memory, callers change
 * records through find and ensure, and save then replaces the whole table in one transaction.
 * Every SQLite failure is rethrown as a DataFileError that names the file with a read or a write
 * key, so callers need no SQLite types.
 */
#include "TraceCodeTable.h"

#include "config/DataFileError.h"
#include "config/FileRead.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFileInfo>

namespace {

// save runs this before each write. Because IP is the primary key, two records with the same
// address would make an insert throw and the whole save roll back; ensure avoids this by reusing
// an existing record.
constexpr char CreateTable[] = "create table if not exists Tracecode ("
                               "IP text primary key not null, "
                               "IsNewMsg integer not null default 0, "
                               "IsDownloadSucc integer not null default 0, "
                               "RefreshDate text, "
                               "DownloadDate text)";
// Dates are stored to the second, so milliseconds are lost on save and a reloaded date equals the
// saved one only to the second.
constexpr char DateFormat[] = "yyyy-MM-dd HH:mm:ss";
constexpr char UnreadableKey[] = "sFileOpenError";
constexpr char WriteErrorKey[] = "sFileWriteError";
// A reader and a writer of the table in two programs (or a tick and a report) wait for each other
// this long instead of failing with "database is locked".
constexpr int BusyTimeoutMs = 5000;

// Copies the column's bytes with their stored length, with no encoding conversion; a null column
// has zero bytes and gives an empty array.
QByteArray textOf(const SQLite::Column& column)
{
    return QByteArray(static_cast<const char*>(column.getBlob()), column.getBytes());
}

// Null and text that does not match DateFormat both give an invalid QDateTime, which the record
// reads as "never".
QDateTime dateOf(const SQLite::Column& column)
{
    if (column.isNull())
        return {};
    return QDateTime::fromString(QString::fromLatin1(textOf(column)), QLatin1String(DateFormat));
}

// The inverse of dateOf: an invalid date is written as SQL null, so "never" survives a save and a
// load.
void bindDate(SQLite::Statement& statement, int index, const QDateTime& date)
{
    if (date.isValid())
        statement.bind(index, date.toString(QLatin1String(DateFormat)).toStdString());
    else
        statement.bind(index);
}

} // namespace

QString TraceCodeTable::pathIn(const QString& programFolder)
{
    return QDir(programFolder).filePath(QLatin1String(FileName));
}

// A missing file is not an error and gives an empty table. A directory or other non-file at the
// path throws before SQLite opens it, and read-only mode keeps load from ever creating the file.
TraceCodeTable TraceCodeTable::load(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (!info.isFile())
        throw DataFileError(path, 0, FileRead::NotRegularKey);
    TraceCodeTable table;
    try {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY, BusyTimeoutMs);
        // A database file without the Tracecode table reads as empty instead of failing.
        if (!db.tableExists("Tracecode"))
            return table;
        // Ordering by rowid returns the rows in the order save inserted them.
        SQLite::Statement query(db, "select IP,IsNewMsg,IsDownloadSucc,RefreshDate,DownloadDate from Tracecode order by rowid");
        while (query.executeStep()) {
            TraceCodeRecord record;
            record.IP = textOf(query.getColumn(0));
            record.IsNewMsg = query.getColumn(1).getInt() != 0;
            record.IsDownloadSucc = query.getColumn(2).getInt() != 0;
            record.RefreshDate = dateOf(query.getColumn(3));
            record.DownloadDate = dateOf(query.getColumn(4));
            table.FRecords.append(record);
        }
    } catch (const SQLite::Exception& e) {
        throw DataFileError(path, 0, UnreadableKey, e.what());
    }
    return table;
}

void TraceCodeTable::save(const QString& path) const
{
    try {
        // OPEN_CREATE lets the first save make the file, and the create statement gives a new or
        // empty file its table.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, BusyTimeoutMs);
        db.exec(CreateTable);
        // IMMEDIATE takes the write lock at once, so a second writer waits up to BusyTimeoutMs. If
        // any statement below throws, the transaction is never committed and the old rows stay.
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        db.exec("delete from Tracecode");
        SQLite::Statement insert(db, "insert into Tracecode(IP,IsNewMsg,IsDownloadSucc,RefreshDate,DownloadDate) values(?,?,?,?,?)");
        for (const TraceCodeRecord& record : FRecords) {
            insert.bind(1, record.IP.toStdString());
            insert.bind(2, record.IsNewMsg ? 1 : 0);
            insert.bind(3, record.IsDownloadSucc ? 1 : 0);
            bindDate(insert, 4, record.RefreshDate);
            bindDate(insert, 5, record.DownloadDate);
            insert.exec();
            // Reset lets the same prepared statement be bound and run again for the next record.
            insert.reset();
        }
        transaction.commit();
    } catch (const SQLite::Exception& e) {
        throw DataFileError(path, 0, WriteErrorKey, e.what());
    }
}

TraceCodeRecord* TraceCodeTable::find(const QByteArray& ip)
{
    const QByteArray key = ip.trimmed();
    for (TraceCodeRecord& record : FRecords) {
        if (record.IP == key)
            return &record;
    }
    return nullptr;
}

const TraceCodeRecord* TraceCodeTable::find(const QByteArray& ip) const
{
    // Shares the search of the non-const overload, which changes nothing.
    return const_cast<TraceCodeTable*>(this)->find(ip);
}

// The reference points into FRecords, and a later append may move the list's storage, so keep it
// only until the next ensure.
TraceCodeRecord& TraceCodeTable::ensure(const QByteArray& ip)
{
    if (TraceCodeRecord* record = find(ip))
        return *record;
    TraceCodeRecord record;
    record.IP = ip.trimmed();
    FRecords.append(record);
    return FRecords.last();
}
