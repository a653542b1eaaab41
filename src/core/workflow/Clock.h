#pragma once

#include <QDateTime>

#include <functional>

// The clock a run reads (connect packets, start lines, footers, the day's log): the system clock,
// or a fixed one in tests.
using Clock = std::function<QDateTime()>;

inline Clock systemClock()
{
    return [] { return QDateTime::currentDateTime(); };
}
