#include "HomeLock.h"

#include <QDir>

HomeLock::HomeLock(const QString& programFolder) : FFile(QDir(programFolder).filePath(QLatin1String(FileName)))
{
    // A run may last for hours: only a holder that is gone makes the lock stale, never its age.
    FFile.setStaleLockTime(0);
}

bool HomeLock::tryLock()
{
    return FFile.tryLock(0) || FFile.error() != QLockFile::LockFailedError;
}

bool HomeLock::lock(const std::function<bool()>& giveUp)
{
    while (!FFile.tryLock(RetryMs)) {
        if (FFile.error() != QLockFile::LockFailedError)
            return true;
        if (giveUp())
            return false;
    }
    return true;
}

void HomeLock::unlock()
{
    FFile.unlock();
}

QString HomeLock::holder() const
{
    return holderOf(FFile);
}

QString HomeLock::holderOf(const QLockFile& file)
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!file.getLockInfo(&pid, &host, &application))
        return {};
    return QStringLiteral("%1, process %2").arg(application.isEmpty() ? QStringLiteral("?") : application).arg(pid);
}
