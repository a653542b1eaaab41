#pragma once

#include <QtGlobal>

#include <atomic>

// Shared between a long check or conversion on a worker thread and the window that shows its
// progress: how far the reading got, and the operator's request to stop.
struct ImportControl {
    std::atomic<qint64> bytesRead { 0 };
    std::atomic<qint64> bytesTotal { 0 };
    std::atomic<bool> stop { false };

    bool stopRequested() const { return stop.load(std::memory_order_relaxed); }
};
