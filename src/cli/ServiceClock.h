#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>

#include <memory>
#include <mutex>

// The time the headless service runs by: the system clock, or, for tests only, a fast clock
// named by the environment variable TESSRA_TEST_CLOCK="START SPEED" (START as
// "2026-03-04T07:59:00", SPEED a factor of 1 to 100000), so a test lives through a shop's day in
// a minute or two. The fast clock stands still until the service releases it as its timers
// start, and while a run works (held), so a slow machine makes no scheduled job miss its turn;
// the service's timers tick SPEED times as often. Read from any thread.
class ServiceClock
{
public:
    static constexpr char TestVariable[] = "TESSRA_TEST_CLOCK";
    static constexpr double MaxSpeed = 100000;

    // The system clock, or the fast clock when the variable is set; null, with the reason, when
    // it is set but cannot be read.
    static std::unique_ptr<ServiceClock> fromEnvironment(QString* error);

    QDateTime now() const;
    bool fast() const { return FStart.isValid(); }
    // A timer's interval at this clock's speed (at least 10 ms).
    int interval(int ms) const;
    // The fast clock stands still from hold() to release(); nothing happens to the system clock.
    void hold();
    void release();

private:
    QDateTime FStart; // invalid: the system clock
    double FSpeed = 1;
    mutable std::mutex FMutex;
    QElapsedTimer FRunning; // real time since the last release
    qint64 FBankedMs = 0; // real time counted before the last hold
    bool FHeld = false;
};
