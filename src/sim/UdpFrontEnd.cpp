/*
 * Answers one simulated scale's datagrams on a thread that listen starts and that stop, or the
 * destructor, joins. Each loop pass sends the held replies that are due, then waits in receive
 * until the next one falls due or for at most StopCheckMs. It passes each datagram to the scale,
 * sends forged datagrams from the second socket, and replies at once or queues the reply in a
 * deque whose order matches due order.
 */
#include "UdpFrontEnd.h"

#include "SimulatedScale.h"

#include <QByteArray>
#include <QDeadlineTimer>

#include <deque>

namespace {

constexpr qint64 MaxDatagram = 2048;

struct HeldReply {
    QDeadlineTimer due;
    QByteArray bytes;
    DatagramSocket::Endpoint peer;
};

} // namespace

UdpFrontEnd::~UdpFrontEnd()
{
    stop();
}

bool UdpFrontEnd::listen(const QHostAddress& address, quint16 port, QString* error, const QHostAddress& forgedFrom)
{
    if (!FSocket.bind(address, port)) {
        *error = QStringLiteral("udp %1:%2: %3").arg(address.toString()).arg(port).arg(FSocket.errorString());
        return false;
    }
    const QHostAddress forger = forgedFrom.isNull() ? address : forgedFrom;
    if (!FForger.bind(forger, 0)) {
        *error = QStringLiteral("udp %1 (forged datagrams): %2").arg(forger.toString(), FForger.errorString());
        // Closing the main socket undoes the first bind, so a later listen can bind the port
        // again.
        FSocket.close();
        return false;
    }
    // For any other protocol FLinkNumber stays empty.
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        FLinkNumber = static_cast<qint32>(address.toIPv4Address());
    // Cleared here so that listen after stop runs its loop again.
    FStopping = false;
    FThread = std::thread([this] { run(); });
    return true;
}

void UdpFrontEnd::stop()
{
    FStopping = true;
    if (FThread.joinable())
        FThread.join();
}

void UdpFrontEnd::run()
{
    // Every reply is held back equally long, so they fall due in the order they were made.
    std::deque<HeldReply> held;
    char buffer[MaxDatagram];
    while (!FStopping.load(std::memory_order_relaxed)) {
        while (!held.empty() && held.front().due.hasExpired()) {
            FSocket.sendTo(held.front().bytes, held.front().peer);
            held.pop_front();
        }
        int waitMs = StopCheckMs;
        // The wait is clamped to 1..StopCheckMs: 7 ms remaining waits 7, and an overdue or zero
        // remaining time waits at least 1 ms.
        if (!held.empty())
            waitMs = static_cast<int>(qBound<qint64>(1, held.front().due.remainingTime(), qint64(StopCheckMs)));
        DatagramSocket::Endpoint peer;
        const qint64 size = FSocket.receive(buffer, sizeof buffer, waitMs, &peer);
        // A negative size (timeout or error) loops back to send due replies and check FStopping.
        if (size < 0)
            continue;
        SimulatedScale::Outcome outcome = FScale.process(QByteArrayView(buffer, size), FLinkNumber);
        for (const QByteArray& forged : std::as_const(outcome.forged))
            FForger.sendTo(forged, peer);
        if (!outcome.reply)
            continue;
        if (outcome.delayMs > 0)
            held.push_back({ QDeadlineTimer(outcome.delayMs, Qt::PreciseTimer), std::move(outcome.bytes), peer });
        else
            FSocket.sendTo(outcome.bytes, peer);
    }
}
