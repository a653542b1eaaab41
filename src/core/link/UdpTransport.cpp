#include "UdpTransport.h"

#include "LinkError.h"

#include <QDeadlineTimer>
#include <QUdpSocket>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <poll.h>
#endif

namespace {

constexpr qint64 MaxDatagram = 2048;

} // namespace

UdpTransport::UdpTransport() = default;
UdpTransport::~UdpTransport() = default;

QUdpSocket& UdpTransport::socket()
{
    if (!FSocket)
        FSocket = std::make_unique<QUdpSocket>();
    if (FSocket->state() != QAbstractSocket::BoundState) {
        const QHostAddress any = FHost.protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress::AnyIPv6 : QHostAddress::AnyIPv4;
        if (!FSocket->bind(any, 0))
            throw LinkError(QStringLiteral("UDP socket: %1").arg(FSocket->errorString()));
    }
    return *FSocket;
}

void UdpTransport::setDestination(const QByteArray& host, quint16 port)
{
    FPort = port;
    if (host == FHostText && !FHost.isNull())
        return;
    QHostAddress address;
    if (!address.setAddress(QString::fromLatin1(host.trimmed())))
        throw LinkError(QStringLiteral("not an IP address: \"%1\"").arg(QString::fromLatin1(host)));
    if (FSocket && FSocket->state() == QAbstractSocket::BoundState && address.protocol() != FHost.protocol())
        FSocket->close();
    FHost = address;
    FHostText = host;
}

void UdpTransport::discardPending()
{
    if (!FSocket || FSocket->state() != QAbstractSocket::BoundState)
        return;
    char scrap[MaxDatagram];
    while (FSocket->readDatagram(scrap, sizeof scrap) >= 0) {
    }
}

void UdpTransport::send(QByteArrayView bytes)
{
    if (FHost.isNull())
        throw LinkError(QStringLiteral("no destination for the UDP packet"));
    QUdpSocket& udp = socket();
    if (udp.writeDatagram(bytes.data(), bytes.size(), FHost, FPort) != bytes.size())
        throw LinkError(QStringLiteral("UDP send to %1:%2: %3").arg(FHost.toString()).arg(FPort).arg(udp.errorString()));
}

bool UdpTransport::waitSent(const StopCheck& stopped)
{
    return !stopped();
}

bool UdpTransport::waitReadable(int timeoutMs)
{
#ifdef Q_OS_WIN
    WSAPOLLFD entry {};
    entry.fd = static_cast<SOCKET>(FSocket->socketDescriptor());
    entry.events = POLLRDNORM;
    return WSAPoll(&entry, 1, timeoutMs) > 0;
#else
    pollfd entry {};
    entry.fd = static_cast<int>(FSocket->socketDescriptor());
    entry.events = POLLIN;
    return ::poll(&entry, 1, timeoutMs) > 0;
#endif
}

Transport::WaitResult UdpTransport::receive(QByteArray& chunk, int timeoutMs, const StopCheck& stopped)
{
    QUdpSocket& udp = socket();
    QDeadlineTimer deadline(qMax(0, timeoutMs));
    chunk.resize(MaxDatagram);
    // Read first: on a loaded or single CPU the scale has often answered by now.
    bool readable = true;
    for (;;) {
        if (stopped())
            return WaitResult::Stopped;
        if (readable) {
            const qint64 read = udp.readDatagram(chunk.data(), chunk.size());
            if (read >= 0) {
                chunk.resize(read);
                return WaitResult::Received;
            }
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return WaitResult::TimedOut;
        // A socket with a receive error queued is readable too; the read then consumes the error.
        readable = waitReadable(static_cast<int>(qMin<qint64>(left, Transport::PollSliceMs)));
    }
}

void UdpTransport::close()
{
    if (FSocket)
        FSocket->close();
}
