#pragma once

#include "DatagramSocket.h"
#include "Transport.h"

#include <QByteArray>
#include <QHostAddress>

// Datagrams to one scale: the 261 packet bytes go out as one datagram to the destination, and
// each datagram the destination sends back is one chunk (cut to 2048 bytes, far more than the
// link keeps); datagrams from other senders are passed over.
// The socket is created on first use. A wait is a receive that blocks for at most one poll
// slice, so an exchange whose reply comes within it costs one send and one receive.
class UdpTransport final : public DatagramLink
{
public:
    void setDestination(const QByteArray& host, quint16 port) override;

    void discardPending() override;
    void send(QByteArrayView bytes) override;
    bool waitSent(const StopCheck& stopped) override;
    WaitResult receive(QByteArray& chunk, int timeoutMs, const StopCheck& stopped) override;
    void close() override;

private:
    DatagramSocket& socket();

    DatagramSocket FSocket;
    QByteArray FHostText;
    QHostAddress FHost;
    quint16 FPort = 0;
    DatagramSocket::Endpoint FDestination;
};
