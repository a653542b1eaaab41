/*
 * Writes lines stamped with the service's clock to the error stream, one writer at a time under
 * the mutex. tell drops its line when quiet, warn always writes, and record also appends the
 * unstamped text, split into lines, to the day's log.
 */
#include "ServiceLog.h"

#include "config/WorkDirectory.h"
#include "status/DayLog.h"
#include "status/StatusText.h"

ServiceLog::ServiceLog(QTextStream& err, Clock clock, bool quiet)
    : FErr(err)
    , FClock(std::move(clock))
    , FQuiet(quiet)
{
}

void ServiceLog::tell(const QString& text)
{
    if (!FQuiet)
        warn(text);
}

void ServiceLog::warn(const QString& text)
{
    std::lock_guard<std::mutex> lock(FMutex);
    FErr << FClock().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << ' ' << text << '\n';
    // Each line is flushed at once, so a reader following standard error sees it as it happens.
    FErr.flush();
}

void ServiceLog::record(const QString& text)
{
    warn(text);
    // The clock's date picks the log file, so with the fast clock an entry goes to the log of the
    // simulated day.
    DayLog::append(DayLog::fileName(WorkDirectory::current(), FClock().date()), StatusText::splitLines(text));
}
