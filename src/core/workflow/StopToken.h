#pragma once

#include <QMutex>

#include <atomic>

class TPBusComm;

// The user-stop flag of a run: set from any thread (Esc, closing the status window, Cancel in the
// progress window), tested by the workflow after each failure and between scales. A request also
// aborts the attached link, so the wait in progress ends within a few milliseconds.
class StopToken
{
public:
    void request();
    bool requested() const { return FRequested.load(); }
    void clear() { FRequested.store(false); }

    // The link whose waits a request ends. Opening a link clears its own stop state, so a run
    // attaches it again after each open: a request made before is then applied at once.
    void attach(TPBusComm* link);

private:
    std::atomic<bool> FRequested { false };
    QMutex FMutex;
    TPBusComm* FLink = nullptr;
};
