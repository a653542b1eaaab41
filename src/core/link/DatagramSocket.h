#pragma once

#include <QByteArrayView>
#include <QHostAddress>
#include <QString>

#include <array>

// A native UDP socket whose receives block for a bounded time. A request/reply exchange then
// costs one send and one receive system call, where an event loop or a poll before the read
// adds a third; a waiting thread still wakes every few milliseconds to look at its stop flag.
// One thread uses a socket at a time.
class DatagramSocket
{
public:
    // An IPv4 or IPv6 address and port in the operating system's form.
    struct Endpoint {
        alignas(8) std::array<char, 128> address {};
        quint32 length = 0; // 0: no address

        // A null endpoint for an address that is neither IPv4 nor IPv6.
        static Endpoint of(const QHostAddress& host, quint16 port);
        bool isNull() const { return length == 0; }
        // The same family, address and port (an IPv6 scope and flow label aside).
        bool sameAs(const Endpoint& other) const;
        // "ADDRESS:PORT" ("[ADDRESS]:PORT" for IPv6), for traces and messages.
        QString toString() const;
    };

    DatagramSocket() = default;
    ~DatagramSocket();
    DatagramSocket(const DatagramSocket&) = delete;
    DatagramSocket& operator=(const DatagramSocket&) = delete;

    // Opens a socket of the address's family bound to it (port 0: a free port). False, with
    // errorString(), when that fails; an open socket is closed first.
    bool bind(const QHostAddress& address, quint16 port);
    bool isOpen() const { return FSocket != NoSocket; }
    QAbstractSocket::NetworkLayerProtocol protocol() const { return FProtocol; }
    void close();
    QString errorString() const { return FError; }

    // False, with errorString(), when the datagram did not leave whole.
    bool sendTo(QByteArrayView bytes, const Endpoint& to);
    // Waits up to waitMs (0: not at all) for one datagram and copies it into buffer, cut to
    // size, and its sender into from when given. The datagram's length (0 for an empty one), or
    // -1 when none came in time or the socket reported an error (the call consumes the error).
    // A signal that interrupts the wait does not lengthen it: the wait goes on for what is left.
    qint64 receive(char* buffer, qint64 size, int waitMs, Endpoint* from = nullptr);

private:
    static constexpr qintptr NoSocket = -1;

    bool setReceiveTimeout(int ms);
    void fail(const QString& what);

    qintptr FSocket = NoSocket;
    QAbstractSocket::NetworkLayerProtocol FProtocol = QAbstractSocket::UnknownNetworkLayerProtocol;
    // The receive time-out the socket has now (-1: none set), so a wait of the same length as
    // the last one costs no system call.
    int FReceiveTimeoutMs = -1;
    QString FError;
};
