#include "SaleReader.h"

#include "SalesDatabase.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

#include <map>
#include <string>

namespace {

QVariant valueOf(const SQLite::Column& column)
{
    switch (column.getType()) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(column.getInt64());
    case SQLITE_FLOAT:
        return column.getDouble();
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(column.getBlob()), column.getBytes());
    default:
        return QVariant();
    }
}

void bindAll(SQLite::Statement& query, const QList<QVariant>& values)
{
    int index = 1;
    for (const QVariant& value : values) {
        switch (value.typeId()) {
        case QMetaType::UnknownType:
            query.bind(index);
            break;
        case QMetaType::Double:
            query.bind(index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            // As text, not a blob: a blob never equals nor is "like" a stored text.
            const QByteArray bytes = value.toByteArray();
            query.bind(index, std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
            break;
        }
        case QMetaType::QString:
            query.bind(index, value.toString().toStdString());
            break;
        default:
            query.bind(index, static_cast<int64_t>(value.toLongLong()));
            break;
        }
        ++index;
    }
}

SaleSums sumsOf(SQLite::Statement& query, int first)
{
    SaleSums sums;
    sums.count = query.getColumn(first).getInt64();
    for (int i = first + 1; i < query.getColumnCount(); ++i)
        sums.values << valueOf(query.getColumn(i));
    return sums;
}

} // namespace

struct SaleReader::Private {
    explicit Private(const QString& path)
        : path(path)
        , db(path.toStdString(), SQLite::OPEN_READONLY)
    {
    }

    struct Kept {
        std::unique_ptr<SQLite::Statement> query;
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
        {
            const std::string text = statement.text.toStdString();
            auto found = reader.statements.find(text);
            if (found == reader.statements.end() && reader.statements.size() < MaxKept)
                found = reader.statements.emplace(text, Kept { std::make_unique<SQLite::Statement>(reader.db, text) }).first;
            if (found != reader.statements.end() && !found->second.running) {
                FKept = &found->second;
                FKept->running = true;
                FQuery = FKept->query.get();
                FQuery->clearBindings();
            } else {
                FOwn = std::make_unique<SQLite::Statement>(reader.db, text);
                FQuery = FOwn.get();
            }
            bindAll(*FQuery, statement.values);
        }
        ~Run()
        {
            if (!FKept)
                return;
            FKept->running = false;
            try {
                FQuery->reset();
            } catch (const SQLite::Exception&) {
                // reset repeats the error of the run that just ended, which was thrown already.
            }
        }
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

        SQLite::Statement& query() { return *FQuery; }

    private:
        Kept* FKept = nullptr;
        std::unique_ptr<SQLite::Statement> FOwn;
        SQLite::Statement* FQuery = nullptr;
    };

    static constexpr size_t MaxKept = 16;
    QString path;
    SQLite::Database db;
    std::map<std::string, Kept> statements;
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
    SQLite::Statement& query = run.query();
    SaleRow row;
    while (query.executeStep()) {
        row.clear();
        const int columns = query.getColumnCount();
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << valueOf(query.getColumn(i));
        if (!visit(row))
            return false;
    }
    return true;
}

QList<SaleRow> SaleReader::rows(const SqlStatement& statement)
{
    QList<SaleRow> result;
    forEachRow(statement, [&result](const SaleRow& row) {
        result << row;
        return true;
    });
    return result;
}

SaleSums SaleReader::totals(const SqlStatement& statement)
{
    Private::Run run(*d, statement);
    SQLite::Statement& query = run.query();
    if (!query.executeStep())
        return {};
    return sumsOf(query, 0);
}

QList<SaleGroup> SaleReader::groups(const SqlStatement& statement)
{
    Private::Run run(*d, statement);
    SQLite::Statement& query = run.query();
    QList<SaleGroup> result;
    while (query.executeStep())
        result << SaleGroup { valueOf(query.getColumn(0)), sumsOf(query, 1) };
    return result;
}
