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
    // One scale's upload given to the writer while its records are still read (UploadStream).
    class Stream;
    std::future<void> forgetUpload(QByteArray scaleId);
    std::future<QList<PendingAccounts>> pendingAccounts();
    std::future<void> delivered(QList<PendingSales> rows);
    // The rows the purges deleted since the writer started.
    std::future<int> purged();

    // Runs job(SalesDatabase&) on the writer's thread.
    template<typename Job>
    auto run(Job job) -> std::future<std::invoke_result_t<Job, SalesDatabase&>>
    {
        return runFor(nullptr, std::move(job));
    }

private:
    friend class UploadStream;

    // A job of an upload stream, or none.
    struct Job {
        std::function<void(SalesDatabase*)> work;
        const Stream* stream = nullptr;
        // Writes to the database: any other stream's open transaction is rolled back first.
        bool writes = true;
    };

    template<typename Work>
    auto runFor(const Stream* stream, Work job) -> std::future<std::invoke_result_t<Work, SalesDatabase&>>
    {
        using Result = std::invoke_result_t<Work, SalesDatabase&>;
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
        enqueue({ [task](SalesDatabase* database) { (*task)(database); }, stream });
        return result;
    }

    void enqueue(Job job);
    void feed(const std::shared_ptr<Stream>& stream, UploadBatch records);
    std::future<StoredBatch> finish(const std::shared_ptr<Stream>& stream, UploadBatch batch);
    void abandon(const std::shared_ptr<Stream>& stream);
    void closeStream();
    void loop();
    void purgeIfDue(SalesDatabase& database);
    QDate today() const;

    QString FPath;
    int FKeepDays;
    SalesPurgeKeeps FKeeps;
    Clock FClock;

    std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<Job> FJobs;
    bool FStopping = false;
    std::promise<QString> FOpened;
    std::shared_future<QString> FOpenResult;

    // Used on the writer's thread only.
    QDate FLastPurge;
    int FPurged = 0;
    // The upload stream whose records are being stored as they come, and its open transaction.
    const Stream* FOpenFor = nullptr;
    std::unique_ptr<SalesDatabase::UploadStore> FOpen;

    std::thread FThread;
};

// One scale's upload handed to the sales writer while its records are still being read, so that
// storing them overlaps the transfer. The records are kept here too and go to the writer in
// chunks; the writer stores them as they come in a transaction of their own that stays open until
// finish(). It keeps one such transaction at a time, for the first stream whose records arrive
// while none is open. Any other write would join that transaction, so before one the writer rolls
// the open stream back; that stream, and every stream that found another one open, is stored
// whole at its finish, as SalesWriter::store does. Either way the scale's records are committed
// together or not at all, and an upload that ends without finish() stores nothing.
class UploadStream
{
public:
    static constexpr int ChunkRecords = 128;

    UploadStream(SalesWriter& writer, QByteArray scaleId, AccountLayout layout, AccountDecoding decoding,
                 std::shared_ptr<const DepartmentTable> departments);
    ~UploadStream();
    UploadStream(const UploadStream&) = delete;
    UploadStream& operator=(const UploadStream&) = delete;

    void add(quint32 place, QByteArrayView record);
    const UploadBatch& batch() const { return FBatch; }
    // Every record stored (those of the head an earlier upload stored skipped), with the lines
    // for the account files made; the future throws as SalesWriter::store's does.
    std::future<StoredBatch> finish();

private:
    void handOver();

    SalesWriter& FWriter;
    std::shared_ptr<SalesWriter::Stream> FStream;
    UploadBatch FBatch;
    qsizetype FHanded = 0;
    bool FFinished = false;
};
