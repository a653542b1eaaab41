#include "UdpFrontEnd.h"

#include "SimulatedScale.h"

#include <QNetworkDatagram>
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
    while (FSocket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = FSocket.receiveDatagram();
        const SimulatedScale::Outcome outcome = FScale.process(datagram.data(), FLinkNumber);
        if (!outcome.reply)
            continue;
        const QHostAddress peer = datagram.senderAddress();
        const quint16 peerPort = static_cast<quint16>(datagram.senderPort());
        if (outcome.delayMs > 0) {
            QTimer::singleShot(outcome.delayMs, this, [this, bytes = outcome.bytes, peer, peerPort] {
                FSocket.writeDatagram(bytes, peer, peerPort);
            });
        } else {
            FSocket.writeDatagram(outcome.bytes, peer, peerPort);
        }
    }
}
