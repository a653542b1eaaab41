#include "UdpFrontEnd.h"

#include "SimulatedScale.h"

#include <QTimer>

UdpFrontEnd::UdpFrontEnd(SimulatedScale& scale, QObject* parent) : QObject(parent), FScale(scale)
{
    connect(&FSocket, &QUdpSocket::readyRead, this, &UdpFrontEnd::readPending);
}

bool UdpFrontEnd::listen(const QHostAddress& address, quint16 port, QString* error)
{
    if (!FSocket.bind(address, port)) {
        *error = QStringLiteral("udp %1:%2: %3").arg(address.toString()).arg(port).arg(FSocket.errorString());
        return false;
    }
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        FLinkNumber = static_cast<qint32>(address.toIPv4Address());
    return true;
}

void UdpFrontEnd::readPending()
{
    // One datagram per notification: the notifier fires again while more are waiting, and
    // neither sizing the datagram first nor reading until the socket is empty costs a system call.
    char buffer[2048];
    QHostAddress peer;
    quint16 peerPort = 0;
    const qint64 size = FSocket.readDatagram(buffer, sizeof buffer, &peer, &peerPort);
    if (size < 0)
        return;
    const SimulatedScale::Outcome outcome = FScale.process(QByteArrayView(buffer, size), FLinkNumber);
    if (!outcome.reply)
        return;
    if (outcome.delayMs > 0) {
        QTimer::singleShot(outcome.delayMs, this, [this, bytes = outcome.bytes, peer, peerPort] {
            FSocket.writeDatagram(bytes, peer, peerPort);
        });
    } else {
        FSocket.writeDatagram(outcome.bytes, peer, peerPort);
    }
}
