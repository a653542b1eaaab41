/*
 * Keeps one entry per key under a single mutex, runs each preparation outside the lock, and wakes
 * all waiters when it ends.
 */
#include "RunPreparation.h"

std::shared_ptr<const void> RunPreparation::onceErased(const QString& key, const std::function<std::shared_ptr<const void>()>& prepare)
{
    std::unique_lock<std::mutex> lock(FMutex);
    // The first caller for a key inserts a placeholder and prepares. Later callers find the key
    // and wait until done is set.
    auto [found, inserted] = FEntries.try_emplace(key, nullptr);
    if (!inserted) {
        const std::shared_ptr<Entry> entry = found->second;
        FDone.wait(lock, [&entry] { return entry->done; });
        if (entry->error)
            std::rethrow_exception(entry->error);
        return entry->value;
    }
    const auto entry = std::make_shared<Entry>();
    found->second = entry;
    ++FPrepared;
    // The lock is released while preparing, so other keys are not held up. The placeholder already
    // points to a real entry before the unlock, so waiters copy a non-null entry.
    lock.unlock();

    std::shared_ptr<const void> value;
    std::exception_ptr error;
    try {
        value = prepare();
    } catch (...) {
        error = std::current_exception();
    }

    lock.lock();
    entry->value = value;
    entry->error = error;
    entry->done = true;
    FDone.notify_all();
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
    return value;
}

std::shared_ptr<std::mutex> RunPreparation::lockOf(const QString& key)
{
    std::lock_guard<std::mutex> lock(FMutex);
    std::shared_ptr<std::mutex>& held = FLocks[key];
    if (!held)
        held = std::make_shared<std::mutex>();
    return held;
}

int RunPreparation::prepared() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FPrepared;
}
