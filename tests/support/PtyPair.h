/*
 * Creates two linked pseudo-terminals with socat, reached through symlinks named "pc" and "scale"
 * in the given folder. Construction only sets the paths; start() runs socat and waits for both
 * links to appear.
 */
#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

// Two connected pseudo-terminals made by socat: pcSide() for the link under test, scaleSide()
// for the simulator. Bounded waits; socat is ended with the object.
class PtyPair
{
public:
    explicit PtyPair(const QString& directory)
        : FPcSide(QDir(directory).filePath(QStringLiteral("pc"))), FScaleSide(QDir(directory).filePath(QStringLiteral("scale")))
    {
    }
    ~PtyPair()
    {
        // Asks socat to end, and kills it if it is still running after 2 s.
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.terminate();
            if (!FProcess.waitForFinished(2000)) {
                FProcess.kill();
                FProcess.waitForFinished(2000);
            }
        }
    }

    static bool available() { return !QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty(); }

    bool start()
    {
        FProcess.start(QStringLiteral("socat"),
                       { QStringLiteral("pty,raw,echo=0,link=%1").arg(FPcSide), QStringLiteral("pty,raw,echo=0,link=%1").arg(FScaleSide) });
        if (!FProcess.waitForStarted(5000))
            return false;
        const QDeadlineTimer deadline(5000);
        // socat makes the symlinks only after it starts, so this polls every 10 ms for up to 5 s,
        // and stops early if socat exits.
        while (!(QFileInfo::exists(FPcSide) && QFileInfo::exists(FScaleSide))) {
            if (deadline.hasExpired() || FProcess.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(10);
        }
        return true;
    }

    QString pcSide() const { return FPcSide; }
    QString scaleSide() const { return FScaleSide; }

private:
    QString FPcSide;
    QString FScaleSide;
    QProcess FProcess;
};
