/*
 * Queues file writes for one background thread, started on the first add and joined when the
 * process-wide instance is destroyed. Callers enqueue a path and a byte producer under one mutex;
 * run pops jobs in order, skips any whose path is queued again later, and calls the producer and
 * saveIfChanged with the lock released. wait blocks until the queue is empty and no write is in
 * flight, and can take the collected failures. On destruction, jobs still queued are written
 * before the thread exits.
 */
#include "ImageFileWriter.h"

#include "ImageFile.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace ImageFileWriter {

namespace {

// produce runs on the writer thread without the lock held, so it may be slow but must not call
// back into this writer.
struct Job {
    QString path;
    std::function<QByteArray()> produce;
};

class Writer
{
public:
    ~Writer()
    {
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            FClosing = true;
        }
        FWork.notify_all();
        if (FThread.joinable())
            FThread.join();
    }

    void add(Job job)
    {
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            if (!FThread.joinable())
                FThread = std::thread([this] { run(); });
            FJobs.push_back(std::move(job));
        }
        FWork.notify_all();
    }

    QList<ImageBuildError> wait(bool takeFailures)
    {
        std::unique_lock<std::mutex> lock(FMutex);
        // The queue alone is not enough: a popped job may still be writing, which FWriting covers.
        FDone.wait(lock, [this] { return FJobs.empty() && !FWriting; });
        // exchange leaves the list empty, so each failure is returned once; flush passes false and
        // leaves them for the next wait.
        return takeFailures ? std::exchange(FFailures, {}) : QList<ImageBuildError>();
    }

private:
    // Whether a later job writes the same file: this one's bytes would be replaced at once.
    bool superseded(const QString& path) const
    {
        for (const Job& job : FJobs) {
            if (job.path == path)
                return true;
        }
        return false;
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(FMutex);
        for (;;) {
            FWork.wait(lock, [this] { return FClosing || !FJobs.empty(); });
            // Only reached with an empty queue when closing, so the destructor lets every queued
            // job finish first.
            if (FJobs.empty())
                return;
            Job job = std::move(FJobs.front());
            FJobs.pop_front();
            // Only jobs still queued are checked: with x, y, x' queued, the first x is skipped and
            // x' is written after y.
            if (superseded(job.path))
                continue;
            FWriting = true;
            // Released so add and wait are not blocked while the producer runs and the disk is
            // written.
            lock.unlock();
            std::optional<ImageBuildError> failure;
            try {
                ImageFile::saveIfChanged(job.path, job.produce());
            } catch (const ImageBuildError& error) {
                failure = error;
            }
            lock.lock();
            FWriting = false;
            if (failure)
                FFailures.append(*failure);
            // Waiters check FWriting too, which is already false here.
            if (FJobs.empty())
                FDone.notify_all();
        }
    }

    std::mutex FMutex;
    std::condition_variable FWork;
    std::condition_variable FDone;
    std::deque<Job> FJobs;
    QList<ImageBuildError> FFailures;
    bool FWriting = false;
    bool FClosing = false;
    std::thread FThread;
};

// Function-local static: built on first use, destroyed at exit, where its destructor joins the
// thread.
Writer& writer()
{
    static Writer instance;
    return instance;
}

} // namespace

void save(const QString& path, QByteArray bytes)
{
    // The bytes are moved into the producer, which returns them unchanged.
    writer().add({ path, [bytes = std::move(bytes)] { return bytes; } });
}

void save(const QString& path, std::function<QByteArray()> produce)
{
    writer().add({ path, std::move(produce) });
}

QList<ImageBuildError> wait()
{
    return writer().wait(true);
}

void flush()
{
    writer().wait(false);
}

} // namespace ImageFileWriter
