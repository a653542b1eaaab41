/*
 * Sets up a disposable PostgreSQL server for tests. The constructor picks the newest installed
 * server, makes a cluster with initdb in the temporary folder, then starts the server, trying up
 * to three probed ports. start() launches postgres through setpriv and reads its merged output
 * into FLog until the ready line appears. stop() and start() can be paired to restart the server
 * on the same port. FLog keeps growing across restarts, so log() shows the output of every start.
 */
#include "PostgresServer.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>

#include <QDeadlineTimer>

#include <csignal>

#include <sys/types.h>
#include <unistd.h>

namespace {

// The newest server installed under Debian's layout.
QString serverBinaries()
{
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList names = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorts the folder names as numbers, newest first, so "16" comes before "9"; a name that is
    // not a number counts as 0 and sorts last.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& name : names) {
        const QString bin = versions.filePath(name + QStringLiteral("/bin"));
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/postgres")))
            return bin;
    }
    // Empty when no version folder has both initdb and postgres; the constructor reports this as
    // missing binaries.
    return {};
}

// Returns the port the system gave a throwaway listener; the listener closes on return so the
// server can bind it. Returns 0 when it cannot listen.
quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
        return 0;
    return probe.serverPort();
}

} // namespace

PostgresServer::PostgresServer()
{
    FBin = serverBinaries();
    if (FBin.isEmpty()) {
        FBinariesMissing = true;
        FUnavailable = QStringLiteral("the PostgreSQL server is not installed (Debian package postgresql; scripts/install-deps installs it)");
        return;
    }
    if (!FDir.isValid()) {
        FUnavailable = QStringLiteral("no temporary folder: ") + FDir.errorString();
        return;
    }
    // As root, the tools and the server run as the postgres user, so that user must own the folder
    // to create the cluster in it.
    FAsPostgres = geteuid() == 0;
    if (FAsPostgres && QProcess::execute(QStringLiteral("chown"), { QStringLiteral("postgres:"), FDir.path() }) != 0) {
        FUnavailable = QStringLiteral("cannot give the temporary folder to the postgres user");
        return;
    }
    // Trust authentication means the tests connect as tessra with no password; --no-sync skips
    // flushing the new cluster to disk.
    if (!runTool(QStringLiteral("initdb"), { QStringLiteral("-D"), FDir.filePath(QStringLiteral("data")), QStringLiteral("-U"), QStringLiteral("tessra"),
                                             QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                                             QStringLiteral("--locale=C"), QStringLiteral("--no-sync") })) {
        FUnavailable = QStringLiteral("initdb failed");
        return;
    }
    // Another program may take the port between the probe and the server's start: try again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        FPort = freePort();
        // A port of 0 means the probe failed; that attempt is skipped without starting anything.
        if (FPort != 0 && start())
            return;
    }
    FUnavailable = QStringLiteral("the PostgreSQL server did not start: ") + QString::fromLocal8Bit(log().right(800));
}

PostgresServer::~PostgresServer()
{
    // SIGQUIT stops PostgreSQL at once; if it has not exited after 10 s, QProcess::kill forces it.
    if (FServer && FServer->state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(FServer->processId()), SIGQUIT);
        if (!FServer->waitForFinished(10000))
            FServer->kill();
        FServer->waitForFinished(2000);
    }
}

QByteArray PostgresServer::url() const
{
    return "postgresql://tessra@127.0.0.1:" + QByteArray::number(FPort) + "/postgres";
}

bool PostgresServer::start()
{
    // setpriv sends SIGQUIT to the server if the test process dies; -k puts the Unix socket in the
    // temporary folder.
    QStringList arguments { QStringLiteral("--pdeathsig=SIGQUIT"), QStringLiteral("--"), FBin + QStringLiteral("/postgres"), QStringLiteral("-D"),
                            FDir.filePath(QStringLiteral("data")), QStringLiteral("-c"), QStringLiteral("listen_addresses=127.0.0.1"),
                            QStringLiteral("-p"), QString::number(FPort), QStringLiteral("-k"), FDir.path(), QStringLiteral("-c"),
                            QStringLiteral("fsync=off") };
    // The user-switch options go before "--", so setpriv treats them as its own options.
    if (FAsPostgres)
        arguments = QStringList { QStringLiteral("--reuid=postgres"), QStringLiteral("--regid=postgres"), QStringLiteral("--init-groups") } + arguments;
    FServer = std::make_unique<QProcess>();
    FServer->setProcessChannelMode(QProcess::MergedChannels);
    FServer->start(QStringLiteral("setpriv"), arguments);
    if (!FServer->waitForStarted(10000))
        return false;
    // The search starts after the output of earlier starts, so a ready line left from a previous
    // start cannot end the wait at once.
    const qsizetype logStart = FLog.size();
    const QDeadlineTimer deadline(60000);
    while (FLog.indexOf("ready to accept connections", logStart) < 0) {
        // Gives up after 60 s, or when a second passes with no output and the process is no longer
        // running.
        if (deadline.hasExpired() || (!FServer->waitForReadyRead(1000) && FServer->state() != QProcess::Running)) {
            FLog += FServer->readAll();
            return false;
        }
        FLog += FServer->readAll();
    }
    return true;
}

bool PostgresServer::stop()
{
    if (!FServer)
        return true;
    ::kill(static_cast<pid_t>(FServer->processId()), SIGINT);
    const bool stopped = FServer->waitForFinished(60000);
    FLog += FServer->readAll();
    // Dropping the process lets a later start() create a fresh one.
    FServer.reset();
    return stopped;
}

QByteArray PostgresServer::log()
{
    if (FServer)
        FLog += FServer->readAll();
    return FLog;
}

bool PostgresServer::runTool(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString path = FBin + QLatin1Char('/') + program;
    if (FAsPostgres)
        process.start(QStringLiteral("runuser"), QStringList { QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), path } + arguments);
    else
        process.start(path, arguments);
    // A tool that runs past the time-out is killed and counts as a failure.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        return false;
    }
    const QByteArray output = process.readAll();
    // Output is printed only when the tool fails, for the test's log.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s: %s", qPrintable(program), output.constData());
        return false;
    }
    return true;
}
