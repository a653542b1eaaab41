#pragma once

#include <QList>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

// The last few things built, each under the inputs it was built from (a key compared with ==:
// the stamps of the files read, the scale's facts, the settings). The same inputs give the
// thing built before, shared read-only; other inputs build anew and push the oldest out.
//
// Lookups and insertions may come from several threads. The build itself runs outside the
// cache's lock; callers that must not build the same thing twice at once (builds that write
// shared files) serialise around obtain().
template<typename Key, typename Value>
class BuildCache
{
public:
    using Shared = std::shared_ptr<const Value>;

    explicit BuildCache(int capacity) : FCapacity(capacity) { }

    // The value built for key, built now by build() when there is none. A build that throws, or
    // returns null (a failure the caller reports), leaves nothing behind.
    Shared obtain(const Key& key, const std::function<Shared()>& build)
    {
        if (Shared found = lookup(key))
            return found;
        Shared built = build();
        if (built)
            insert(key, built);
        return built;
    }

    Shared lookup(const Key& key)
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        for (qsizetype i = 0; i < FEntries.size(); ++i) {
            if (FEntries[i].first == key) {
                FEntries.move(i, 0);
                ++FHits;
                return FEntries.first().second;
            }
        }
        return nullptr;
    }

    void insert(const Key& key, Shared value)
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        ++FBuilds;
        FEntries.prepend({ key, std::move(value) });
        while (FEntries.size() > FCapacity)
            FEntries.removeLast();
    }

    void clear()
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FEntries.clear();
    }

    // How often a lookup found a value, and how many values were built and kept.
    int hits() const
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        return FHits;
    }
    int builds() const
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        return FBuilds;
    }

private:
    const int FCapacity;
    mutable std::mutex FMutex;
    QList<std::pair<Key, Shared>> FEntries; // most recently used first
    int FHits = 0;
    int FBuilds = 0;
};
