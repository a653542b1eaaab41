#pragma once

#include "Transport.h"

#include <QHostAddress>

#include <memory>

class QUdpSocket;

// Datagrams to one scale: the 261 packet bytes go out as one datagram to the destination, and
// each datagram received is one chunk (cut to the receive buffer of the link).
// The socket is created on first use, on the thread that uses it.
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

    std::unique_ptr<QUdpSocket> FSocket;
    QHostAddress FHost;
    quint16 FPort = 0;
};
