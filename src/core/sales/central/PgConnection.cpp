/*
 * Wraps one libpq connection: connecting with keyword parameters, plain and parameterised
 * statements, a row-at-a-time query and COPY FROM STDIN. Statement failures go through fail, which
 * clears the libpq result and throws CentralError with the server's message and SQLSTATE code when
 * the server gave one. Parameters travel as text, and a null Value becomes SQL null. A single-row
 * query has to be read with nextSingleRow until it returns false before the connection takes
 * another statement.
 */
#include "PgConnection.h"

#include <libpq-fe.h>

#include <vector>

namespace {

QString messageOf(pg_conn* connection)
{
    return QString::fromUtf8(PQerrorMessage(connection)).trimmed();
}

// A result that is cleared whichever way the caller leaves.
struct ResultGuard {
    PGresult* result;
    ~ResultGuard() { PQclear(result); }
};

} // namespace

PgConnection::PgConnection(const Parameters& parameters)
{
    // libpq wants two null-terminated arrays of C strings. The pointers borrow from parameters,
    // which outlives the call.
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const auto& [keyword, value] : parameters) {
        keywords.push_back(keyword.constData());
        values.push_back(value.constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    // The final 1 lets a "dbname" value that is a connection string or URL supply the other
    // settings, so the configured URL can carry host, user and options.
    FConnection = PQconnectdbParams(keywords.data(), values.data(), 1);
    if (!FConnection)
        throw CentralError(QStringLiteral("out of memory for a connection"));
    // A failed connection object still holds the message, so it is read before PQfinish frees it.
    if (PQstatus(FConnection) != CONNECTION_OK) {
        const QString message = messageOf(FConnection);
        PQfinish(FConnection);
        FConnection = nullptr;
        throw CentralError(message);
    }
    // Texts cross the connection as UTF-8 whatever the server's encoding; callers convert to and
    // from the code page.
    PQsetClientEncoding(FConnection, "UTF8");
    // The server's notices ("already exists, skipping") are no business of the program's output.
    PQsetNoticeProcessor(FConnection, [](void*, const char*) {}, nullptr);
    // Sale times come back as "yyyy-mm-dd hh:mm:ss" whatever the server's default style is.
    execute("set datestyle to ISO, YMD");
}

PgConnection::~PgConnection()
{
    if (FConnection)
        PQfinish(FConnection);
}

QString PgConnection::lastError() const
{
    return messageOf(FConnection);
}

// Takes ownership of result, clears it and always throws. The message is the result's text when it
// has one, else the connection's, else the statement's first 40 characters plus " failed". For
// example, an empty message for "select max(Version) from TessraSchema" gives "select max(Version)
// from TessraSchema failed".
void PgConnection::fail(pg_result* result, const QByteArray& what)
{
    QByteArray state;
    QString message = messageOf(FConnection);
    if (result) {
        if (const char* code = PQresultErrorField(result, PG_DIAG_SQLSTATE))
            state = code;
        const QString text = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        if (!text.isEmpty())
            message = text;
        PQclear(result);
    }
    if (message.isEmpty())
        message = QString::fromLatin1(what) + QStringLiteral(" failed");
    throw CentralError(message, state);
}

// The caller owns the returned result and must clear it; on failure it is already cleared and an
// exception thrown. Results come back in text format, and a null result counts as fatal.
pg_result* PgConnection::run(const QByteArray& sql, const QList<Value>& values)
{
    std::vector<const char*> parameters;
    parameters.reserve(values.size());
    for (const Value& value : values)
        parameters.push_back(value ? value->constData() : nullptr);
    PGresult* result = PQexecParams(FConnection, sql.constData(), static_cast<int>(parameters.size()), nullptr, parameters.data(), nullptr, nullptr, 0);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(result, sql.left(40));
    return result;
}

void PgConnection::execute(const QByteArray& sql)
{
    // PQexec accepts several statements separated by semicolons in one string, as createVersion1
    // and sendBatch use. Parameters cannot be passed this way.
    PGresult* result = PQexec(FConnection, sql.constData());
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(result, sql.left(40));
    PQclear(result);
}

QList<PgConnection::Row> PgConnection::query(const QByteArray& sql, const QList<Value>& values)
{
    // The guard clears the result even when building the rows throws.
    const ResultGuard result { run(sql, values) };
    QList<Row> rows;
    const int count = PQntuples(result.result);
    const int columns = PQnfields(result.result);
    rows.reserve(count);
    for (int r = 0; r < count; ++r) {
        Row row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << (PQgetisnull(result.result, r, c) ? Value() : Value(QByteArray(PQgetvalue(result.result, r, c), PQgetlength(result.result, r, c))));
        rows << row;
    }
    return rows;
}

void PgConnection::startSingleRowQuery(const QByteArray& sql, const QList<Value>& values)
{
    std::vector<const char*> parameters;
    parameters.reserve(values.size());
    for (const Value& value : values)
        parameters.push_back(value ? value->constData() : nullptr);
    // Only sends the query; nextSingleRow collects the rows. Single-row mode has to be set right
    // after a successful send, before any result is read.
    if (!PQsendQueryParams(FConnection, sql.constData(), static_cast<int>(parameters.size()), nullptr, parameters.data(), nullptr, nullptr, 0))
        fail(nullptr, sql.left(40));
    PQsetSingleRowMode(FConnection);
}

bool PgConnection::nextSingleRow(Row& row)
{
    PGresult* result = PQgetResult(FConnection);
    if (!result)
        return false;
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_SINGLE_TUPLE) {
        const int columns = PQnfields(result);
        row.clear();
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << (PQgetisnull(result, 0, c) ? Value() : Value(QByteArray(PQgetvalue(result, 0, c), PQgetlength(result, 0, c))));
        PQclear(result);
        return true;
    }
    // The final empty result ends the rows; the rest is drained so the connection can take the
    // next statement.
    if (status == PGRES_TUPLES_OK) {
        // The end of the rows; the next call collects the end of the whole query.
        PQclear(result);
        while (PGresult* rest = PQgetResult(FConnection))
            PQclear(rest);
        return false;
    }
    // Remaining results are drained before fail throws, so the connection stays usable for another
    // statement.
    while (PGresult* rest = PQgetResult(FConnection))
        PQclear(rest);
    fail(result, "query");
}

void PgConnection::copyIn(const QByteArray& copyStatement, const QByteArray& data)
{
    // The server has to answer with COPY_IN; a wrong table or column name ends here.
    PGresult* start = PQexec(FConnection, copyStatement.constData());
    if (!start || PQresultStatus(start) != PGRES_COPY_IN)
        fail(start, "COPY");
    PQclear(start);
    // Sent in pieces so a large batch never needs a second copy of itself in libpq's buffer.
    constexpr qsizetype Piece = 1 << 20;
    // With 2.5 MiB of data this sends pieces of 1, 1 and 0.5 MiB. Empty data sends no piece and
    // only ends the copy.
    for (qsizetype offset = 0; offset < data.size(); offset += Piece) {
        const qsizetype length = std::min(Piece, data.size() - offset);
        if (PQputCopyData(FConnection, data.constData() + offset, static_cast<int>(length)) != 1)
            fail(nullptr, "COPY");
    }
    if (PQputCopyEnd(FConnection, nullptr) != 1)
        fail(nullptr, "COPY");
    // The COPY's own outcome, such as the unique violation sendBatch falls back on, arrives as the
    // result after the end.
    PGresult* end = PQgetResult(FConnection);
    const ExecStatusType status = end ? PQresultStatus(end) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK) {
        while (PGresult* rest = PQgetResult(FConnection))
            PQclear(rest);
        fail(end, "COPY");
    }
    PQclear(end);
    // Drained so the connection is idle for the next statement.
    while (PGresult* rest = PQgetResult(FConnection))
        PQclear(rest);
}
