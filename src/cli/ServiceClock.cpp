/*
 * Gives the service's time as the start time plus real time multiplied by the speed. The real time
 * is the milliseconds banked from earlier running spans plus what the timer has counted since the
 * last release, or nothing extra while the clock is held. fromEnvironment sets up the fast clock
 * and leaves it held. hold and release change the banked time and the held flag under the mutex,
 * and now reads them under the same mutex. With no start time, now() reads the system clock, hold
 * and release do nothing, and interval works at speed 1.
 */
#include "ServiceClock.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

std::unique_ptr<ServiceClock> ServiceClock::fromEnvironment(QString* error)
{
    auto clock = std::make_unique<ServiceClock>();
    const QString text = qEnvironmentVariable(TestVariable).trimmed();
    if (text.isEmpty())
        return clock;
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QDateTime start = QDateTime::fromString(parts.value(0), Qt::ISODate);
    bool number = false;
    const double speed = parts.value(1).toDouble(&number);
    // Exactly two words are needed, so a third word is rejected. The range test is written negated
    // so that a NaN speed fails it as well. "2026-03-04T07:59:00 600" passes the check.
    if (parts.size() != 2 || !start.isValid() || !number || !(speed >= 1 && speed <= MaxSpeed)) {
        *error = QStringLiteral("%1=\"%2\": give a start time and a speed, as \"2026-03-04T07:59:00 600\" (speed 1 to %3)")
                     .arg(QLatin1String(TestVariable), text)
                     .arg(MaxSpeed);
        return nullptr;
    }
    clock->FStart = start;
    clock->FSpeed = speed;
    clock->FHeld = true; // until the service has started its timers
    clock->FRunning.start();
    return clock;
}

QDateTime ServiceClock::now() const
{
    if (!FStart.isValid())
        return QDateTime::currentDateTime();
    std::lock_guard<std::mutex> lock(FMutex);
    const qint64 realMs = FBankedMs + (FHeld ? 0 : FRunning.elapsed());
    // Example: speed 600 and 2000 ms of real time counted give 1 200 000 ms, so the result is
    // twenty minutes after the start.
    return FStart.addMSecs(static_cast<qint64>(std::llround(static_cast<double>(realMs) * FSpeed)));
}

int ServiceClock::interval(int ms) const
{
    // Example: 60000 ms at speed 600 gives 100 ms. At speed 100000 the quotient is 0, which is
    // raised to the 10 ms floor.
    return std::max(10, static_cast<int>(ms / FSpeed));
}

void ServiceClock::hold()
{
    if (!FStart.isValid())
        return;
    std::lock_guard<std::mutex> lock(FMutex);
    if (FHeld)
        return;
    // The running span is added to the bank before the flag is set, so no time already run is
    // lost. While held, now() returns the same value every time.
    FBankedMs += FRunning.elapsed();
    FHeld = true;
}

void ServiceClock::release()
{
    if (!FStart.isValid())
        return;
    std::lock_guard<std::mutex> lock(FMutex);
    if (!FHeld)
        return;
    // The timer restarts because the span before the hold is already banked. The same restart
    // drops the real time between creation and the first release, so the service's time begins at
    // the start time only when the timers start.
    FRunning.restart();
    FHeld = false;
}
