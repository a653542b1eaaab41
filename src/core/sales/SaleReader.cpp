#include "SaleReader.h"

#include "SalesDatabase.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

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
    QString path;
    SQLite::Database db;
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
    SQLite::Statement query(d->db, statement.text.toStdString());
    bindAll(query, statement.values);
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
    SQLite::Statement query(d->db, statement.text.toStdString());
    bindAll(query, statement.values);
    if (!query.executeStep())
        return {};
    return sumsOf(query, 0);
}

QList<SaleGroup> SaleReader::groups(const SqlStatement& statement)
{
    SQLite::Statement query(d->db, statement.text.toStdString());
    bindAll(query, statement.values);
    QList<SaleGroup> result;
    while (query.executeStep())
        result << SaleGroup { valueOf(query.getColumn(0)), sumsOf(query, 1) };
    return result;
}
