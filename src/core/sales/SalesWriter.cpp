/*
 * Runs the sales database on one background thread. The constructor starts that thread, which
 * opens the database, reports the outcome through a shared future, then takes queued jobs in
 * batches and purges at most once per date while no upload transaction is open. An UploadStream
 * gathers a scale's records and hands them over in chunks. The first stream whose first chunk
 * finds no transaction open stores its records as they arrive, and its finish adds the rest and
 * commits. Every other stream is stored whole by SalesDatabase::store at its finish. Destroying
 * the writer lets all queued jobs run before the thread ends.
 */
#include "SalesWriter.h"

#include <QDateTime>
#include <QDir>

#include <chrono>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// The niceness of the writer's thread: it yields its CPU to the sessions at once.
constexpr int WriterNice = 10;

} // namespace

class SalesWriter::Stream
{
public:
    QByteArray scaleId;
    AccountLayout layout = AccountLayout::Standard;
    AccountDecoding decoding;
    std::shared_ptr<const DepartmentTable> departments;

    // Used on the writer's thread only.
    bool cameBefore = false; // records of it came before: it opened the transaction or found another open
    qsizetype fed = 0; // records given to its open transaction
    AccountLines lines; // the account files' lines of the sales stored so far
    // How many entries of the stored account lines already have file lines, so formatLines only
    // adds the new tail.
    qsizetype formatted = 0;

    const DepartmentTable& departmentTable() const
    {
        // Streams made without a department table use an empty one.
        static const DepartmentTable none;
        return departments ? *departments : none;
    }

    // Makes the lines of the stored sales that have none yet.
    void formatLines(const QList<TNewAccount>& stored)
    {
        for (; formatted < stored.size(); ++formatted)
            lines.add(stored.at(formatted), decoding.priceDecimals);
    }
};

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
        // Setting the flag under the mutex keeps the loop from missing it between its empty-queue
        // check and its wait.
        std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FWake.notify_all();
    // The loop drains every queued job and then drops any open transaction before this returns.
    FThread.join();
}

QString SalesWriter::openError()
{
    return FOpenResult.get();
}

void SalesWriter::enqueue(Job job)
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
    // FLastPurge is set only after a purge succeeds, so a failed one is retried on the next pass
    // of the loop.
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
#ifdef Q_OS_LINUX
    // The writer works in the background: a session woken by a scale's reply must not wait on its
    // CPU while a chunk of records is being stored.
    setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), WriterNice);
#endif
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
        // No purge while an UploadStore holds the connection's transaction, since nothing else may
        // use the connection then.
        if (database && !FOpen)
            purgeIfDue(*database);
        lock.lock();
        if (FJobs.empty()) {
            if (FStopping)
                break;
            const QDateTime now = QDateTime::currentDateTime();
            // Waits until one second past midnight so the next day's purge runs even when no job
            // comes. For example, at 23:59:00 it waits 61 000 ms; a new job or the stop flag wakes
            // it sooner.
            const qint64 untilMidnight = now.msecsTo(QDateTime(now.date().addDays(1), QTime(0, 0))) + 1000;
            FWake.wait_for(lock, std::chrono::milliseconds(untilMidnight));
            continue;
        }
        std::deque<Job> jobs;
        // Taking every queued job at once lets producers enqueue while these run without waiting
        // on the mutex.
        jobs.swap(FJobs);
        lock.unlock();
        for (Job& job : jobs) {
            // A writing job for another stream first drops the open transaction, rolling back what
            // was fed. That stream is then stored whole at its finish.
            if (job.writes && FOpen && job.stream != FOpenFor)
                closeStream();
            // The pointer is null when the open failed; a feed job then stores nothing.
            job.work(database.get());
        }
        lock.lock();
    }
    closeStream();
}

void SalesWriter::closeStream()
{
    FOpen.reset();
    FOpenFor = nullptr;
}

void SalesWriter::feed(const std::shared_ptr<Stream>& stream, UploadBatch records)
{
    Job job;
    job.stream = stream.get();
    job.writes = false;
    job.work = [this, stream, records = std::move(records)](SalesDatabase* database) {
        Stream& s = *stream;
        if (FOpenFor != &s) {
            // Only a stream whose first records find no other open starts storing them as they
            // come; the others are stored whole at their finish.
            const bool first = !s.cameBefore;
            s.cameBefore = true;
            if (!first || FOpen || !database)
                return;
            try {
                FOpen = std::make_unique<SalesDatabase::UploadStore>(*database, s.scaleId, s.layout, s.decoding, s.departmentTable());
                FOpenFor = &s;
            } catch (const std::exception&) {
                closeStream();
                return;
            }
        }
        try {
            for (qsizetype i = 0; i < records.count(); ++i)
                FOpen->add(records.places.at(i), records.record(i));
            // fed is the index in the full batch from which finish goes on adding records.
            s.fed += records.count();
            // Lines are made as each chunk is stored, so finish formats only the records it adds
            // itself.
            s.formatLines(FOpen->soFar().accountLines);
        } catch (const std::exception&) {
            // Rolled back: the finish stores the whole upload and reports what fails then.
            closeStream();
        }
    };
    enqueue(std::move(job));
}

std::future<StoredBatch> SalesWriter::finish(const std::shared_ptr<Stream>& stream, UploadBatch batch)
{
    return runFor(stream.get(), [this, stream, batch = std::move(batch)](SalesDatabase& database) {
        Stream& s = *stream;
        // A stream without the open transaction (refused, rolled back or abandoned) stores the
        // whole batch; the journal still skips a head an earlier upload stored.
        if (FOpenFor != &s)
            return database.store(batch, s.departmentTable());
        try {
            for (qsizetype i = s.fed; i < batch.count(); ++i)
                FOpen->add(batch.places.at(i), batch.record(i));
            StoredBatch stored = FOpen->commit();
            closeStream();
            s.formatLines(stored.accountLines);
            stored.formattedLines = std::move(s.lines);
            return stored;
        } catch (const std::exception&) {
            closeStream();
            // The transaction is dropped, and so rolled back, before the error goes on to the
            // caller.
            throw;
        }
    });
}

void SalesWriter::abandon(const std::shared_ptr<Stream>& stream)
{
    Job job;
    job.stream = stream.get();
    job.writes = false;
    job.work = [this, stream](SalesDatabase*) {
        // Only the stream that owns the open transaction has anything to drop; for any other this
        // job does nothing.
        if (FOpenFor == stream.get())
            closeStream();
    };
    enqueue(std::move(job));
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

UploadStream::UploadStream(SalesWriter& writer, QByteArray scaleId, AccountLayout layout, AccountDecoding decoding,
                           std::shared_ptr<const DepartmentTable> departments)
    : FWriter(writer)
    , FStream(std::make_shared<SalesWriter::Stream>())
{
    FBatch.ScaleId = scaleId;
    FBatch.layout = layout;
    FBatch.decoding = decoding;
    FStream->scaleId = std::move(scaleId);
    FStream->layout = layout;
    FStream->decoding = std::move(decoding);
    FStream->departments = std::move(departments);
}

UploadStream::~UploadStream()
{
    // An unfinished stream is abandoned so that its transaction, if it holds one, is rolled back
    // on the writer's thread.
    if (!FFinished)
        FWriter.abandon(FStream);
}

void UploadStream::add(quint32 place, QByteArrayView record)
{
    FBatch.add(place, record);
    // FHanded counts the records already handed over; once ChunkRecords new ones gather, they go
    // as one chunk.
    if (FBatch.count() - FHanded >= ChunkRecords)
        handOver();
}

void UploadStream::handOver()
{
    UploadBatch chunk;
    // The chunk takes only the records after the last hand-over, while FBatch keeps every record
    // for finish.
    chunk.records = FBatch.records.sliced(FHanded * SaleRecord::Size);
    chunk.places = FBatch.places.sliced(FHanded);
    FHanded = FBatch.count();
    FWriter.feed(FStream, std::move(chunk));
}

std::future<StoredBatch> UploadStream::finish()
{
    FFinished = true;
    // The full batch goes to finish: records past those fed join the open transaction, or the
    // whole batch is stored when there is none.
    return FWriter.finish(FStream, FBatch);
}
