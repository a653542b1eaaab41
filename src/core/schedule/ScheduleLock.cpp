#include "ScheduleLock.h"

#include "workflow/HomeLock.h"

#include <QDir>

ScheduleLock::ScheduleLock(const QString& programFolder)
    : FPath(QDir(programFolder).filePath(QLatin1String(FileName)))
    , FFile(FPath)
{
    // Held for days: only a holder that is gone makes the lock stale, never its age.
    FFile.setStaleLockTime(0);
}

bool ScheduleLock::tryLock()
{
    return FFile.tryLock(0) || FFile.error() != QLockFile::LockFailedError;
}

QString ScheduleLock::holder() const
{
    return HomeLock::holderOf(FFile);
}
