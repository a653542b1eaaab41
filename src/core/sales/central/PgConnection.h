#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <stdexcept>

struct pg_conn;
struct pg_result;

// A failure of the central store: the server's message, and its SQLSTATE code when the server
// gave one ("23505" for a key that is there already; empty when the server was not reached).
class CentralError : public std::runtime_error
{
public:
    CentralError(const QString& message, QByteArray state = {})
        : std::runtime_error(message.toStdString())
        , FState(std::move(state))
    {
    }
    const QByteArray& state() const { return FState; }
    bool uniqueViolation() const { return FState == "23505"; }

private:
    QByteArray FState;
};

// One connection to the central PostgreSQL server through libpq. Every call throws CentralError
// when the server refuses it or the connection is gone. Values travel as text parameters, never
// pasted into the statement; nulls are empty optionals.
class PgConnection
{
public:
    using Value = std::optional<QByteArray>;
    using Row = QList<Value>;

    using Parameters = QList<std::pair<QByteArray, QByteArray>>;

    // Connects with libpq's connection keywords; a "dbname" that is a connection string or URI
    // is expanded, and the keywords after it override what it says.
    explicit PgConnection(const Parameters& parameters);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Runs statements without results (several may be given, separated by ";").
    void execute(const QByteArray& sql);
    // Runs one statement with $1.. bound to values and returns its rows.
    QList<Row> query(const QByteArray& sql, const QList<Value>& values = {});
    // Like query, handing each row to visit as it arrives without keeping them; stops when visit
    // returns false.
    template<typename Visit>
    void forEachRow(const QByteArray& sql, const QList<Value>& values, Visit visit);
    // COPY ... FROM STDIN with data in COPY's text form.
    void copyIn(const QByteArray& copyStatement, const QByteArray& data);
    // Runs work(*this) in one transaction, begun with begin (which may add a savepoint): committed
    // when work returns, rolled back when it throws (the exception goes on).
    template<typename Work>
    void inTransaction(const QByteArray& begin, Work work);

    // The server's text for the last failure when the connection broke on its own.
    QString lastError() const;

private:
    pg_result* run(const QByteArray& sql, const QList<Value>& values);
    void startSingleRowQuery(const QByteArray& sql, const QList<Value>& values);
    bool nextSingleRow(Row& row);
    [[noreturn]] void fail(pg_result* result, const QByteArray& what);

    pg_conn* FConnection = nullptr;
};

template<typename Visit>
void PgConnection::forEachRow(const QByteArray& sql, const QList<Value>& values, Visit visit)
{
    startSingleRowQuery(sql, values);
    Row row;
    bool wanted = true;
    while (nextSingleRow(row)) {
        if (wanted)
            wanted = visit(row);
    }
}

template<typename Work>
void PgConnection::inTransaction(const QByteArray& begin, Work work)
{
    execute(begin);
    try {
        work(*this);
        execute("commit");
    } catch (...) {
        try {
            execute("rollback");
        } catch (const CentralError&) {
            // The connection is gone: the server has rolled back already.
        }
        throw;
    }
}
