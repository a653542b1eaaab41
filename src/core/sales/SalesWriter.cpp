#include "SalesWriter.h"

#include <QDateTime>
#include <QDir>

#include <chrono>

SalesWriter::SalesWriter(const SalesSettings& settings)
    : SalesWriter(settings.databasePath(), settings.keepDays, {}, settings.purgeKeeps)
{
}

SalesWriter::SalesWriter(QString path, int keepDays, Clock clock, SalesPurgeKeeps keeps)
    : FPath(std::move(path))
    , FKeepDays(keepDays)
    , FKeeps(std::move(keeps))
    , FClock(clock ? std::move(clock) : systemClock())
    , FOpenResult(FOpened.get_future().share())
    , FThread([this] { loop(); })
{
}

SalesWriter::~SalesWriter()
{
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FWake.notify_all();
    FThread.join();
}

QString SalesWriter::openError()
{
    return FOpenResult.get();
}

void SalesWriter::enqueue(std::function<void(SalesDatabase*)> job)
{
    {
        std::lock_guard lock(FMutex);
        FJobs.push_back(std::move(job));
    }
    FWake.notify_all();
}

QDate SalesWriter::today() const
{
    return FClock().date();
}

void SalesWriter::purgeIfDue(SalesDatabase& database)
{
    const QDate date = today();
    if (date == FLastPurge)
        return;
    try {
        FPurged += database.purge(date, FKeepDays, FKeeps);
        FLastPurge = date;
    } catch (const std::exception&) {
        // The sales stay; the purge is tried again at the next job or wake-up.
    }
}

void SalesWriter::loop()
{
    std::unique_ptr<SalesDatabase> database;
    try {
        database = std::make_unique<SalesDatabase>(FPath);
        FOpened.set_value(QString());
    } catch (const std::exception& e) {
        FOpened.set_value(QDir::toNativeSeparators(FPath) + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
    }

    std::unique_lock lock(FMutex);
    while (true) {
        lock.unlock();
        if (database)
            purgeIfDue(*database);
        lock.lock();
        if (FJobs.empty()) {
            if (FStopping)
                break;
            const QDateTime now = QDateTime::currentDateTime();
            const qint64 untilMidnight = now.msecsTo(QDateTime(now.date().addDays(1), QTime(0, 0))) + 1000;
            FWake.wait_for(lock, std::chrono::milliseconds(untilMidnight));
            continue;
        }
        std::deque<std::function<void(SalesDatabase*)>> jobs;
        jobs.swap(FJobs);
        lock.unlock();
        for (auto& job : jobs)
            job(database.get());
        lock.lock();
    }
}

std::future<StoredBatch> SalesWriter::store(UploadBatch batch, std::shared_ptr<const DepartmentTable> departments)
{
    return run([batch = std::move(batch), departments = std::move(departments)](SalesDatabase& database) {
        static const DepartmentTable none;
        return database.store(batch, departments ? *departments : none);
    });
}

std::future<void> SalesWriter::forgetUpload(QByteArray scaleId)
{
    return run([scaleId = std::move(scaleId)](SalesDatabase& database) { database.forgetUpload(scaleId); });
}

std::future<QList<PendingAccounts>> SalesWriter::pendingAccounts()
{
    return run([](SalesDatabase& database) { return database.pendingAccounts(); });
}

std::future<void> SalesWriter::delivered(QList<PendingSales> rows)
{
    return run([rows = std::move(rows)](SalesDatabase& database) { database.delivered(rows); });
}

std::future<int> SalesWriter::purged()
{
    return run([this](SalesDatabase&) { return FPurged; });
}
