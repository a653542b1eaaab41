/*
 * Serves many simulated scales from the owning thread's event loop, each on its own bound UDP
 * socket. add builds a Member holding the scale, its link number, its socket and optionally a
 * second socket for forged datagrams, then connects readyRead to readPending. readPending hands
 * each pending datagram to the scale, sends any forged datagrams, and then sends the reply either
 * at once or from a single-shot timer.
 */
#include "UdpFleetFrontEnd.h"

#include "SimulatedScale.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

namespace {

// receiveDatagram is given this as its maximum size, so a longer datagram reaches the scale cut to
// 2048 bytes.
constexpr qint64 MaxDatagram = 2048;

} // namespace

struct UdpFleetFrontEnd::Member {
    SimulatedScale* scale = nullptr;
    qint32 linkNumber = 0;
    QUdpSocket socket;
    std::unique_ptr<QUdpSocket> forger;
};

UdpFleetFrontEnd::UdpFleetFrontEnd(QObject* parent) : QObject(parent) {}

UdpFleetFrontEnd::~UdpFleetFrontEnd() = default;

bool UdpFleetFrontEnd::add(SimulatedScale& scale, const QHostAddress& address, quint16 port, QString* error, bool forges,
                           const QHostAddress& forgedFrom)
{
    auto member = std::make_unique<Member>();
    member->scale = &scale;
    // The IPv4 address as a number; toIPv4Address gives 0 for an address that is not IPv4.
    member->linkNumber = static_cast<qint32>(address.toIPv4Address());
    // DontShareAddress makes the bind fail when another socket already holds the port.
    if (!member->socket.bind(address, port, QAbstractSocket::DontShareAddress)) {
        *error = QStringLiteral("udp %1:%2: %3").arg(address.toString()).arg(port).arg(member->socket.errorString());
        return false;
    }
    if (forges) {
        const QHostAddress from = forgedFrom.isNull() ? address : forgedFrom;
        member->forger = std::make_unique<QUdpSocket>();
        // Port 0 lets the system pick a free port, so forged datagrams leave from a port other
        // than the scale's.
        if (!member->forger->bind(from, 0)) {
            *error = QStringLiteral("udp %1 (forged datagrams): %2").arg(from.toString(), member->forger->errorString());
            // Returning before push_back destroys member, which also destroys the socket already
            // bound above.
            return false;
        }
    }
    // The raw pointer captured by the slot stays valid because each Member lives on the heap and
    // FMembers only moves the unique_ptr when it grows.
    Member* bound = member.get();
    connect(&bound->socket, &QUdpSocket::readyRead, this, [this, bound] { readPending(*bound); });
    FMembers.push_back(std::move(member));
    return true;
}

void UdpFleetFrontEnd::readPending(Member& member)
{
    while (member.socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = member.socket.receiveDatagram(MaxDatagram);
        // An invalid datagram ends this read round; any later datagrams are left for the next
        // readyRead.
        if (!datagram.isValid())
            return;
        const QHostAddress peer = datagram.senderAddress();
        const quint16 peerPort = static_cast<quint16>(datagram.senderPort());
        SimulatedScale::Outcome outcome = member.scale->process(datagram.data(), member.linkNumber);
        if (member.forger) {
            for (const QByteArray& forged : std::as_const(outcome.forged))
                member.forger->writeDatagram(forged, peer, peerPort);
        }
        if (!outcome.reply)
            continue;
        if (outcome.delayMs > 0) {
            // A precise timer, so a scale's held replies fall due in the order they were made.
            QUdpSocket* socket = &member.socket;
            // The socket is the timer's context object, so a pending reply is dropped if the
            // socket is destroyed first; the bytes are moved into the lambda.
            QTimer::singleShot(outcome.delayMs, Qt::PreciseTimer, socket,
                               [socket, bytes = std::move(outcome.bytes), peer, peerPort] { socket->writeDatagram(bytes, peer, peerPort); });
        } else {
            member.socket.writeDatagram(outcome.bytes, peer, peerPort);
        }
    }
}
