#pragma once

#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>

#include <optional>

class SimulatedScale;

// A simulated scale's UDP side: every datagram to the bound address is one packet; the reply
// goes back to the sender. The scale answers connects with the number of the bound IPv4 address.
class UdpFrontEnd : public QObject
{
    Q_OBJECT
public:
    explicit UdpFrontEnd(SimulatedScale& scale, QObject* parent = nullptr);

    bool listen(const QHostAddress& address, quint16 port, QString* error);

private:
    void readPending();

    SimulatedScale& FScale;
    QUdpSocket FSocket;
    std::optional<qint32> FLinkNumber;
};
