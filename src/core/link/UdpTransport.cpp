#include "UdpTransport.h"

#include "LinkError.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QUdpSocket>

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
    QHostAddress address;
    if (!address.setAddress(QString::fromLatin1(host.trimmed())))
        throw LinkError(QStringLiteral("not an IP address: \"%1\"").arg(QString::fromLatin1(host)));
    if (FSocket && FSocket->state() == QAbstractSocket::BoundState && address.protocol() != FHost.protocol())
        FSocket->close();
    FHost = address;
    FPort = port;
}

void UdpTransport::discardPending()
{
    if (!FSocket || FSocket->state() != QAbstractSocket::BoundState)
        return;
    while (FSocket->hasPendingDatagrams())
        FSocket->readDatagram(nullptr, 0);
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

Transport::WaitResult UdpTransport::receive(QByteArray& chunk, int timeoutMs, const StopCheck& stopped)
{
    QUdpSocket& udp = socket();
    QDeadlineTimer deadline(qMax(0, timeoutMs));
    for (;;) {
        if (stopped())
            return WaitResult::Stopped;
        if (udp.hasPendingDatagrams()) {
            const qint64 size = udp.pendingDatagramSize();
            chunk.resize(qMax<qint64>(0, size));
            const qint64 read = udp.readDatagram(chunk.data(), chunk.size());
            chunk.resize(qMax<qint64>(0, read));
            return WaitResult::Received;
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return WaitResult::TimedOut;
        QElapsedTimer slice;
        slice.start();
        // A socket in an error state returns at once; never let that turn into a busy loop.
        if (!udp.waitForReadyRead(static_cast<int>(qMin<qint64>(left, PollSliceMs))) && slice.elapsed() < 1
            && !udp.hasPendingDatagrams())
            QThread::msleep(1);
    }
}

void UdpTransport::close()
{
    if (FSocket)
        FSocket->close();
}
