#pragma once

#include <QList>

#include <atomic>
#include <mutex>

class TPBusComm;

// The user-stop flag of a run: set from any thread (Esc, closing the status window, Cancel in the
// progress window, Ctrl+C), tested by the workflow after each failure and between scales. A
// request also aborts every attached link, one per session, so the wait in progress on each of
// them ends within a few milliseconds.
class StopToken
{
public:
    void request();
    bool requested() const { return FRequested.load(); }
    void clear() { FRequested.store(false); }

    // A link whose waits a request ends. Opening a link clears its own stop state, so a session
    // attaches its link after each open: a request made before is then applied at once.
    void attach(TPBusComm* link);
    // The link is closed or about to be destroyed.
    void detach(TPBusComm* link);

private:
    std::atomic<bool> FRequested { false };
    std::mutex FMutex;
    QList<TPBusComm*> FLinks;
};
