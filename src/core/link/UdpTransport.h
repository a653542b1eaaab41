#pragma once

#include "Transport.h"

#include <QByteArray>
#include <QHostAddress>

#include <memory>

class QUdpSocket;

// Datagrams to one scale: the 261 packet bytes go out as one datagram to the destination, and
// each datagram received is one chunk (cut to 2048 bytes, far more than the link keeps).
// The socket is created on first use, on the thread that uses it. A wait polls the socket
// itself, so an exchange costs one send, one poll and one read.
class UdpTransport final : public Transport
{
public:
    UdpTransport();
    ~UdpTransport() override;

    // Raises LinkError for a host text that is not an IPv4 or IPv6 address.
    void setDestination(const QByteArray& host, quint16 port);

    void discardPending() override;
    void send(QByteArrayView bytes) override;
    bool waitSent(const StopCheck& stopped) override;
    WaitResult receive(QByteArray& chunk, int timeoutMs, const StopCheck& stopped) override;
    void close() override;

private:
    QUdpSocket& socket();
    bool waitReadable(int timeoutMs);

    std::unique_ptr<QUdpSocket> FSocket;
    QByteArray FHostText;
    QHostAddress FHost;
    quint16 FPort = 0;
};
