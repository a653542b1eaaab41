#pragma once

#include "DepartmentTable.h"
#include "SalesDatabase.h"
#include "SalesSettings.h"

#include "workflow/Clock.h"

#include <QDate>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <type_traits>

// The one writer of the sales database: its own connection on its own thread. Sessions of a run,
// however many run at once, hand it their work and learn from the returned future when it is
// committed (or why it failed: the future then throws std::runtime_error naming the file). Jobs
// run one at a time, in the order given.
//
// The database is opened (and brought up to date) on the thread when the writer starts, and
// purged then and again whenever the date has changed: a program that runs for days purges once
// a day, at the first job after midnight or at midnight itself.
class SalesWriter
{
public:
    SalesWriter(QString path, int keepDays, Clock clock = {}, SalesPurgeKeeps keeps = {});
    // The writer of the sales database the settings name, purged as they say.
    explicit SalesWriter(const SalesSettings& settings);
    ~SalesWriter(); // finishes the jobs given, then closes the connection
    SalesWriter(const SalesWriter&) = delete;
    SalesWriter& operator=(const SalesWriter&) = delete;

    // Waits until the database is open: empty, or why it could not be opened.
    QString openError();

    std::future<StoredBatch> store(UploadBatch batch, std::shared_ptr<const DepartmentTable> departments);
    std::future<void> forgetUpload(QByteArray scaleId);
    std::future<QList<PendingAccounts>> pendingAccounts();
    std::future<void> delivered(QList<PendingSales> rows);
    // The rows the purges deleted since the writer started.
    std::future<int> purged();

    // Runs job(SalesDatabase&) on the writer's thread.
    template<typename Job>
    auto run(Job job) -> std::future<std::invoke_result_t<Job, SalesDatabase&>>
    {
        using Result = std::invoke_result_t<Job, SalesDatabase&>;
        auto task = std::make_shared<std::packaged_task<Result(SalesDatabase*)>>(
            [job = std::move(job), path = FPath](SalesDatabase* database) -> Result {
                if (!database)
                    throw std::runtime_error(path.toStdString() + ": the sales database is not open");
                try {
                    return job(*database);
                } catch (const std::exception& e) {
                    throw std::runtime_error(path.toStdString() + ": " + e.what());
                }
            });
        std::future<Result> result = task->get_future();
        enqueue([task](SalesDatabase* database) { (*task)(database); });
        return result;
    }

private:
    void enqueue(std::function<void(SalesDatabase*)> job);
    void loop();
    void purgeIfDue(SalesDatabase& database);
    QDate today() const;

    QString FPath;
    int FKeepDays;
    SalesPurgeKeeps FKeeps;
    Clock FClock;

    std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<std::function<void(SalesDatabase*)>> FJobs;
    bool FStopping = false;
    std::promise<QString> FOpened;
    std::shared_future<QString> FOpenResult;

    // Used on the writer's thread only.
    QDate FLastPurge;
    int FPurged = 0;

    std::thread FThread;
};
