#pragma once

#include "link/DatagramSocket.h"

#include <QHostAddress>
#include <QString>

#include <atomic>
#include <optional>
#include <thread>

class SimulatedScale;

// A simulated scale's UDP side: every datagram to the bound address is one packet; the reply
// goes back to the sender. The scale answers connects with the number of the bound IPv4 address.
// The forged datagrams of the failure modes leave from a second socket: another port of the
// bound address, or of the address given for them.
//
// Each bound address has a thread of its own blocked in the receive, so a packet costs one
// receive and one send system call rather than an event loop's wake-up and two socket calls.
// The receive wakes every StopCheckMs to see whether to stop.
class UdpFrontEnd
{
public:
    static constexpr int StopCheckMs = 50;

    explicit UdpFrontEnd(SimulatedScale& scale) : FScale(scale) {}
    ~UdpFrontEnd();
    UdpFrontEnd(const UdpFrontEnd&) = delete;
    UdpFrontEnd& operator=(const UdpFrontEnd&) = delete;

    // Binds the address and starts answering on the front end's thread. forgedFrom is the
    // address forged datagrams come from (null: the bound address, on another port).
    bool listen(const QHostAddress& address, quint16 port, QString* error, const QHostAddress& forgedFrom = {});
    // Stops answering and returns once the thread has ended; replies still held back by the
    // delay are not sent.
    void stop();

private:
    void run();

    SimulatedScale& FScale;
    DatagramSocket FSocket;
    DatagramSocket FForger;
    std::optional<qint32> FLinkNumber;
    std::atomic<bool> FStopping { false };
    std::thread FThread;
};
