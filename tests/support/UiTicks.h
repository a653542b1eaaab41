#pragma once

#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>

#include <functional>

// Whether a 10 ms timer of the user-interface thread ticks `ticks` times while busy() holds at
// each tick (giving up after timeoutMs or once busy() ends): the window keeps handling its events
// while a run waits for scales. How long the window may stand still is a figure of
// bench/bench_uipause, not a test.
inline bool ticksWhileBusy(const std::function<bool()>& busy, int ticks, int timeoutMs = 30000)
{
    int counted = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (busy())
            ++counted;
    });
    ticker.start();
    const QDeadlineTimer deadline(timeoutMs);
    while (counted < ticks && busy() && !deadline.hasExpired())
        QTest::qWait(5);
    return counted >= ticks;
}
