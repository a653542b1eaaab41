#pragma once

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <functional>

// The longest pause between the ticks of a 10 ms timer of the user-interface thread while done()
// is false (bounded by timeoutMs): how long the window stood still.
inline qint64 longestPauseUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = qMax(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    ticker.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QTest::qWait(5);
    return longest;
}
