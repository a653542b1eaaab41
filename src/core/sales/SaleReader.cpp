#include "SaleReader.h"

#include "SalesDatabase.h"

#include <SQLiteCpp/Database.h>

#include <sqlite3.h>

#include <map>
#include <stdexcept>

namespace {

struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Prepared = std::unique_ptr<sqlite3_stmt, Finalize>;

[[noreturn]] void fail(sqlite3* db)
{
    throw std::runtime_error(sqlite3_errmsg(db));
}

// flags: SQLITE_PREPARE_PERSISTENT for a statement that is kept and run again and again.
Prepared prepare(sqlite3* db, const QByteArray& text, unsigned flags)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db, text.constData(), static_cast<int>(text.size()), flags, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        fail(db);
    }
    return Prepared(statement);
}

void bindAll(sqlite3* db, sqlite3_stmt* query, const QList<QVariant>& values)
{
    int index = 1;
    for (const QVariant& value : values) {
        int rc = SQLITE_OK;
        switch (value.typeId()) {
        case QMetaType::UnknownType:
            rc = sqlite3_bind_null(query, index);
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(query, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            // As text, not a blob: a blob never equals nor is "like" a stored text.
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_text(query, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QString: {
            const QByteArray bytes = value.toString().toUtf8();
            rc = sqlite3_bind_text(query, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default:
            rc = sqlite3_bind_int64(query, index, value.toLongLong());
            break;
        }
        if (rc != SQLITE_OK)
            fail(db);
        ++index;
    }
}

QVariant valueOf(sqlite3_stmt* query, int column)
{
    switch (sqlite3_column_type(query, column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(query, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(query, column);
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const char* bytes = static_cast<const char*>(sqlite3_column_blob(query, column));
        return QByteArray(bytes, sqlite3_column_bytes(query, column));
    }
    default:
        return QVariant();
    }
}

void append(SaleRows& rows, sqlite3_stmt* query, int column)
{
    switch (sqlite3_column_type(query, column)) {
    case SQLITE_INTEGER:
        rows.appendInteger(sqlite3_column_int64(query, column));
        break;
    case SQLITE_FLOAT:
        rows.appendReal(sqlite3_column_double(query, column));
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const char* bytes = static_cast<const char*>(sqlite3_column_blob(query, column));
        rows.appendText(QByteArrayView(bytes, sqlite3_column_bytes(query, column)));
        break;
    }
    default:
        rows.appendNull();
        break;
    }
}

SaleSums sumsOf(sqlite3_stmt* query, int first)
{
    SaleSums sums;
    sums.count = sqlite3_column_int64(query, first);
    const int columns = sqlite3_column_count(query);
    for (int i = first + 1; i < columns; ++i)
        sums.values << valueOf(query, i);
    return sums;
}

} // namespace

struct SaleReader::Private {
    explicit Private(const QString& path)
        : path(path)
        , db(path.toStdString(), SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX)
    {
    }

    struct Kept {
        Prepared query;
        bool running = false;
    };

    // One run of a statement, bound to its values. A view runs the same few statements again and
    // again (every page of a scroll, every regrouping): each is prepared once and kept. A
    // statement that is running already (a visit that queries again) gets one of its own. The
    // run resets its statement however it ends: one left part-way would keep its read open, and
    // an open read stops the writer from folding the write-ahead log back into the database.
    class Run
    {
    public:
        Run(Private& reader, const SqlStatement& statement)
            : FDb(reader.db.getHandle())
        {
            auto found = reader.statements.find(statement.text);
            if (found == reader.statements.end() && reader.statements.size() < MaxKept)
                found = reader.statements.emplace(statement.text, Kept { prepare(FDb, statement.text, SQLITE_PREPARE_PERSISTENT) }).first;
            if (found != reader.statements.end() && !found->second.running) {
                bindAll(FDb, found->second.query.get(), statement.values);
                FKept = &found->second;
                FKept->running = true;
                FQuery = FKept->query.get();
            } else {
                FOwn = prepare(FDb, statement.text, 0);
                FQuery = FOwn.get();
                bindAll(FDb, FQuery, statement.values);
            }
        }
        ~Run()
        {
            if (!FKept)
                return;
            FKept->running = false;
            // reset repeats the error of a run that failed, which was thrown already.
            sqlite3_reset(FQuery);
            sqlite3_clear_bindings(FQuery);
        }
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

        sqlite3_stmt* query() const { return FQuery; }
        // True on a row, false after the last; throws when the read fails or is interrupted.
        bool step()
        {
            const int rc = sqlite3_step(FQuery);
            if (rc == SQLITE_ROW)
                return true;
            if (rc != SQLITE_DONE)
                fail(FDb);
            return false;
        }

    private:
        sqlite3* FDb;
        Kept* FKept = nullptr;
        Prepared FOwn;
        sqlite3_stmt* FQuery = nullptr;
    };

    static constexpr size_t MaxKept = 16;
    QString path;
    SQLite::Database db;
    std::map<QByteArray, Kept> statements; // finalized before the connection closes
};

SaleReader::SaleReader(const QString& databasePath, bool prepare)
{
    if (prepare)
        SalesDatabase { databasePath };
    d = std::make_unique<Private>(databasePath);
}

const QString& SaleReader::path() const
{
    return d->path;
}

void SaleReader::interrupt()
{
    sqlite3_interrupt(d->db.getHandle());
}

SaleReader::~SaleReader() = default;

bool SaleReader::forEachRow(const SqlStatement& statement, const std::function<bool(const SaleRow&)>& visit)
{
    Private::Run run(*d, statement);
    sqlite3_stmt* query = run.query();
    const int columns = sqlite3_column_count(query);
    SaleRow row;
    while (run.step()) {
        row.clear();
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << valueOf(query, i);
        if (!visit(row))
            return false;
    }
    return true;
}

SaleRows SaleReader::rows(const SqlStatement& statement, qsizetype expectedRows)
{
    Private::Run run(*d, statement);
    sqlite3_stmt* query = run.query();
    const int columns = sqlite3_column_count(query);
    SaleRows rows(columns, expectedRows);
    while (run.step())
        for (int i = 0; i < columns; ++i)
            append(rows, query, i);
    return rows;
}

SaleSums SaleReader::totals(const SqlStatement& statement)
{
    Private::Run run(*d, statement);
    if (!run.step())
        return {};
    return sumsOf(run.query(), 0);
}

QList<SaleGroup> SaleReader::groups(const SqlStatement& statement)
{
    Private::Run run(*d, statement);
    sqlite3_stmt* query = run.query();
    QList<SaleGroup> result;
    while (run.step())
        result << SaleGroup { valueOf(query, 0), sumsOf(query, 1) };
    return result;
}
