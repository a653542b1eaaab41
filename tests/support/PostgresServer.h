#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A real PostgreSQL server for the tests: Debian's server binaries run on a cluster made in a
// temporary folder, listening on 127.0.0.1 on a free port with its socket in that folder, trust
// authentication for user "tessra". As root the server runs as the "postgres" user (PostgreSQL
// refuses root). Started by the constructor, stopped and removed by the destructor. The server
// is a child of the test and ends with it (parent-death signal), so a test that crashes leaves
// no server behind.
// unavailable() says why it could not start; only missing server binaries are a reason to skip.
class PostgresServer
{
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Empty when the server runs; otherwise why not.
    QString unavailable() const { return FUnavailable; }
    // True when the failure is that the server binaries are not installed.
    bool binariesMissing() const { return FBinariesMissing; }

    quint16 port() const { return FPort; }
    // "postgresql://tessra@127.0.0.1:PORT/postgres"
    QByteArray url() const;

    // Fast shutdown, and start again on the same port; false on failure (see log()).
    bool stop();
    bool start();
    // The server's log, for a failing test's message.
    QByteArray log();
    // The folder that holds psql and the other client programs.
    QString binDirectory() const { return FBin; }

private:
    // Runs a server program, as the postgres user when this process is root. False on failure.
    bool runTool(const QString& program, const QStringList& arguments, int timeoutMs = 60000);

    QTemporaryDir FDir;
    std::unique_ptr<QProcess> FServer;
    QByteArray FLog;
    QString FBin;
    quint16 FPort = 0;
    bool FAsPostgres = false;
    bool FBinariesMissing = false;
    QString FUnavailable;
};
