/*
 * Sends each packet as one datagram to a single destination and waits for that destination's reply
 * in slices of at most PollSliceMs, so a stop is seen within one slice. The socket binds on first
 * use. setDestination closes it when the address family changes, so the next use binds again.
 * discardPending empties the queue before a request, and datagrams from other senders go to the
 * ignored handler and are skipped.
 */
#include "UdpTransport.h"

#include "LinkError.h"

#include <QDeadlineTimer>

namespace {

constexpr qint64 MaxDatagram = 2048;

} // namespace

DatagramSocket& UdpTransport::socket()
{
    if (!FSocket.isOpen()) {
        // A null or IPv4 destination gets the IPv4 any-address; port 0 lets the system choose a
        // free local port.
        const QHostAddress any = FHost.protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress::AnyIPv6 : QHostAddress::AnyIPv4;
        if (!FSocket.bind(any, 0))
            throw LinkError(QStringLiteral("UDP socket: %1").arg(FSocket.errorString()));
    }
    return FSocket;
}

void UdpTransport::setDestination(const QByteArray& host, quint16 port)
{
    // The same host text and port, with an address already parsed, change nothing, so repeated
    // calls keep the socket.
    if (host == FHostText && port == FPort && !FHost.isNull())
        return;
    QHostAddress address;
    if (!address.setAddress(QString::fromLatin1(host.trimmed())))
        throw LinkError(QStringLiteral("not an IP address: \"%1\"").arg(QString::fromLatin1(host)));
    // A socket bound for the other family cannot reach the new address; closing it makes socket()
    // bind again on the next send or receive.
    if (FSocket.isOpen() && address.protocol() != FSocket.protocol())
        FSocket.close();
    FHost = address;
    FHostText = host;
    FPort = port;
    FDestination = DatagramSocket::Endpoint::of(FHost, FPort);
}

void UdpTransport::discardPending()
{
    if (!FSocket.isOpen())
        return;
    char scrap[MaxDatagram];
    // Zero-wait reads, repeated until the socket reports nothing left.
    while (FSocket.receive(scrap, sizeof scrap, 0) >= 0) {
    }
}

void UdpTransport::send(QByteArrayView bytes)
{
    if (FHost.isNull())
        throw LinkError(QStringLiteral("no destination for the UDP packet"));
    DatagramSocket& udp = socket();
    if (!udp.sendTo(bytes, FDestination))
        throw LinkError(QStringLiteral("UDP send to %1:%2: %3").arg(FHost.toString()).arg(FPort).arg(udp.errorString()));
}

bool UdpTransport::waitSent(const StopCheck& stopped)
{
    // A datagram has left once send() returns, so only a stop is reported here.
    return !stopped();
}

Transport::WaitResult UdpTransport::receive(QByteArray& chunk, int timeoutMs, const StopCheck& stopped)
{
    DatagramSocket& udp = socket();
    const QDeadlineTimer deadline(qMax(0, timeoutMs), Qt::PreciseTimer);
    // Example: timeoutMs 12 waits about 5, 5 and 2 ms, then makes one zero-wait read before
    // TimedOut.
    qint64 left = qMax(0, timeoutMs);
    chunk.resize(MaxDatagram);
    for (;;) {
        if (stopped())
            return WaitResult::Stopped;
        // The last slice is cut to the time left; with none left, only what is already there counts.
        DatagramSocket::Endpoint sender;
        const qint64 read = udp.receive(chunk.data(), MaxDatagram, static_cast<int>(qMin<qint64>(left, Transport::PollSliceMs)), &sender);
        if (read >= 0) {
            if (sender.sameAs(FDestination)) {
                chunk.resize(read);
                return WaitResult::Received;
            }
            // A datagram from another sender does not end the wait: the loop goes on with the time
            // left, and at zero it keeps reading until nothing more is queued.
            ignored(sender.toString(), read);
        } else if (left == 0) {
            return WaitResult::TimedOut;
        }
        left = deadline.remainingTime();
    }
}

void UdpTransport::close()
{
    FSocket.close();
}
