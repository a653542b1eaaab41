#pragma once

#include <QString>

#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

// Work that a run's sessions share: what is made from one input for every scale that uses it
// (a converted PLU file, the merged update file, an account file, a font pack) is made once per
// run, never by two sessions at once, and every session takes the same result.
//
// The key names the input and everything the result depends on (file, modification time,
// target, options); sessions with the same key get one result, others prepare their own.
// A preparation that fails (an exception) fails alike for every session that asks for the same
// key, without being tried again in this run.
//
// A workflow reaches it through its steps' context (SessionContext::prepared) and, for work done
// before the first scale, through the run's context. One object per run.
class RunPreparation
{
public:
    // The result of prepare for key, made by the first session that asks; a session that asks
    // while another prepares it waits for that one to finish.
    template <typename T>
    std::shared_ptr<const T> once(const QString& key, const std::function<T()>& prepare)
    {
        return std::static_pointer_cast<const T>(
            onceErased(key, [&prepare]() -> std::shared_ptr<const void> { return std::make_shared<const T>(prepare()); }));
    }

    // Runs work while no other session runs work under the same key: for files that several
    // inputs write in turn (a work file of a fixed name), where a result cannot be kept.
    template <typename F>
    auto exclusive(const QString& key, F&& work) -> decltype(work())
    {
        std::shared_ptr<std::mutex> lock = lockOf(key);
        std::lock_guard<std::mutex> held(*lock);
        return work();
    }

    // How many preparations were made (not taken from an earlier one) in this run.
    int prepared() const;

private:
    struct Entry {
        bool done = false;
        std::shared_ptr<const void> value;
        std::exception_ptr error;
    };

    std::shared_ptr<const void> onceErased(const QString& key, const std::function<std::shared_ptr<const void>()>& prepare);
    std::shared_ptr<std::mutex> lockOf(const QString& key);

    mutable std::mutex FMutex;
    std::condition_variable FDone;
    std::map<QString, std::shared_ptr<Entry>> FEntries;
    std::map<QString, std::shared_ptr<std::mutex>> FLocks;
    int FPrepared = 0;
};
