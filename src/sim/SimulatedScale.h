#pragma once

#include "FaultPlan.h"
#include "ScaleDevice.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <mutex>
#include <optional>

// A ScaleDevice behind its failure modes: what a front end hands a received packet to, and what
// tells it the bytes to send back (before serial framing) and when. Front ends on several
// threads share one scale: it takes one packet at a time, so the device, the fault plan's
// draws and the transcript see the packets in one order.
class SimulatedScale
{
public:
    struct Statistics {
        int received = 0;
        int dropped = 0;
        int refused = 0; // by the refuse failure mode
        int corrupted = 0;
        int replies = 0;
        int fakeAcks = 0;
        int strays = 0;
    };

    struct Outcome {
        bool reply = false;
        QByteArray bytes; // 0x02, 0x55, or a 261-byte data reply
        int delayMs = 0;
        // Datagrams that reach the sender from another port before the reply, at once (the fake
        // acknowledgements and strays of the failure modes; a serial line has no other port).
        QList<QByteArray> forged;
    };

    SimulatedScale(ScaleDevice& device, FaultPlan& faults) : FDevice(device), FFaults(faults) {}

    Outcome process(QByteArrayView packet, std::optional<qint32> linkNumber);
    Statistics statistics() const;
    // Another scale on the same serial line was connected.
    void leaveSession();

private:
    mutable std::mutex FLock;
    ScaleDevice& FDevice;
    FaultPlan& FFaults;
    Statistics FStatistics;
};
