#pragma once

#include <QDateTime>
#include <QString>
#include <QTextStream>

#include <functional>
#include <mutex>

// What the headless service tells: one line per event on standard error, stamped with the
// service's clock ("2026-03-04 08:00:01 job started: Scheduled download PLU"), and, for the
// events the day's log keeps, the same text without the stamp in the day's log. Called from the
// worker thread and the sessions' threads as well: lines never mix.
class ServiceLog
{
public:
    using Clock = std::function<QDateTime()>;

    ServiceLog(QTextStream& err, Clock clock, bool quiet);

    // Standard error only; nothing with --quiet.
    void tell(const QString& text);
    // A failure or a note: standard error even with --quiet.
    void warn(const QString& text);
    // Standard error, even with --quiet, and the day's log (in the work folder, of the clock's day).
    void record(const QString& text);

private:
    QTextStream& FErr;
    Clock FClock;
    bool FQuiet;
    std::mutex FMutex;
};
