#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

// A real FTP server for the tests: Debian's pyftpdlib on 127.0.0.1, on a port the system picks,
// serving one folder to one user (read only) and logging every command it receives. Started by the constructor, stopped by the
// destructor. unavailable() tells why it could not start (python3 or pyftpdlib missing).
class FtpServerProcess
{
public:
    FtpServerProcess(const QString& root, const QByteArray& user, const QByteArray& password)
    {
        static const char script[] = R"(
import logging, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
logging.basicConfig(level=logging.DEBUG, stream=sys.stderr)
authorizer = DummyAuthorizer()
authorizer.add_user(sys.argv[2], sys.argv[3], sys.argv[1], perm="elr")
FTPHandler.authorizer = authorizer
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print(server.address[1], flush=True)
server.serve_forever()
)";
        FProcess.setProcessChannelMode(QProcess::SeparateChannels);
        // Debian's own interpreter, which has the package, before any other python3 on the PATH.
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
        FProcess.start(python, { QStringLiteral("-c"), QString::fromLatin1(script), root,
                                                     QString::fromLatin1(user), QString::fromLatin1(password) });
        if (!FProcess.waitForStarted(10000)) {
            FUnavailable = QStringLiteral("python3 cannot be started: ") + FProcess.errorString();
            return;
        }
        while (!FProcess.canReadLine() && FProcess.state() == QProcess::Running)
            FProcess.waitForReadyRead(100);
        FPort = static_cast<quint16>(FProcess.readLine().trimmed().toUInt());
        if (FPort == 0)
            FUnavailable = QStringLiteral("pyftpdlib did not start (install python3-pyftpdlib): ")
                + QString::fromLocal8Bit(FProcess.readAllStandardError().right(400));
    }

    ~FtpServerProcess()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }

    quint16 port() const { return FPort; }

    // The server's log since the last call: every command it received ("<- TYPE A").
    QByteArray takeLog()
    {
        FProcess.waitForReadyRead(50);
        return FProcess.readAllStandardError();
    }
    QString unavailable() const { return FUnavailable; }

private:
    QProcess FProcess;
    quint16 FPort = 0;
    QString FUnavailable;
};
