/*
 * Wraps a native UDP socket behind one interface for Winsock and POSIX, with the platform
 * differences kept in the helpers above. Endpoint stores a raw IPv4 or IPv6 socket address with
 * its length; Endpoint::of builds it, sameAs compares two, and toString prints one. bind() creates
 * and binds the socket, after which sendTo and receive use it, and close(), also run by the
 * destructor, releases it. receive() either takes only a datagram already waiting or waits up to a
 * deadline through the SO_RCVTIMEO option. The option's current value is cached in
 * FReceiveTimeoutMs, so it is set again only when it changes.
 */
#include "DatagramSocket.h"

#include <QDeadlineTimer>
#include <QNetworkInterface>

#include <cstring>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN
using NativeSocket = SOCKET;
using AddressLength = int;
using BufferLength = int;

int lastError()
{
    return WSAGetLastError();
}

bool startSockets()
{
    // Winsock starts once, on the first bind, through the static initializer. A failure is
    // remembered, so every later bind fails too.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

void closeNative(NativeSocket socket)
{
    closesocket(socket);
}
#else
using NativeSocket = int;
using AddressLength = socklen_t;
using BufferLength = size_t;

int lastError()
{
    return errno;
}

bool startSockets()
{
    return true;
}

void closeNative(NativeSocket socket)
{
    ::close(socket);
}
#endif

// qintptr holds either platform's handle; this turns it back into the native type.
NativeSocket native(qintptr socket)
{
    return static_cast<NativeSocket>(socket);
}

bool interrupted(int error)
{
#ifdef Q_OS_WIN
    return error == WSAEINTR;
#else
    return error == EINTR;
#endif
}

#ifdef Q_OS_WIN
// Whether the socket has a datagram (or an error) waiting.
bool readable(qintptr socket)
{
    WSAPOLLFD entry {};
    entry.fd = native(socket);
    entry.events = POLLRDNORM;
    // A zero time-out makes the poll only look, without waiting.
    return WSAPoll(&entry, 1, 0) > 0;
}
#endif

} // namespace

DatagramSocket::Endpoint DatagramSocket::Endpoint::of(const QHostAddress& host, quint16 port)
{
    Endpoint endpoint;
    // Any other protocol leaves the endpoint default-constructed, which bind detects with isNull.
    if (host.protocol() == QAbstractSocket::IPv4Protocol) {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        // Port and address are stored in network byte order, as the socket calls expect.
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(host.toIPv4Address());
        std::memcpy(endpoint.address.data(), &address, sizeof address);
        endpoint.length = sizeof address;
    } else if (host.protocol() == QAbstractSocket::IPv6Protocol) {
        sockaddr_in6 address {};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(port);
        const Q_IPV6ADDR bytes = host.toIPv6Address();
        std::memcpy(&address.sin6_addr, bytes.c, sizeof bytes.c);
        // A link-local address names its interface ("fe80::1%eth0" or "fe80::1%2").
        const QString scope = host.scopeId();
        if (!scope.isEmpty()) {
            const int index = QNetworkInterface::interfaceIndexFromName(scope);
            // An interface name is looked up first. If that gives no index, the scope is read as a
            // number, so "fe80::1%2" gives 2, and an unknown name gives 0 from toInt.
            address.sin6_scope_id = static_cast<quint32>(index > 0 ? index : scope.toInt());
        }
        std::memcpy(endpoint.address.data(), &address, sizeof address);
        endpoint.length = sizeof address;
    }
    // The endpoint buffer must hold any socket address; receive relies on this when it hands its
    // full size to recvfrom.
    static_assert(sizeof(sockaddr_storage) <= sizeof(Endpoint::address));
    return endpoint;
}

bool DatagramSocket::Endpoint::sameAs(const Endpoint& other) const
{
    if (isNull() || other.isNull())
        return false;
    const auto* mine = reinterpret_cast<const sockaddr*>(address.data());
    const auto* theirs = reinterpret_cast<const sockaddr*>(other.address.data());
    if (mine->sa_family != theirs->sa_family)
        return false;
    if (mine->sa_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(mine);
        const auto* b = reinterpret_cast<const sockaddr_in*>(theirs);
        // IPv4 compares only port and address, not the padding.
        return a->sin_port == b->sin_port && a->sin_addr.s_addr == b->sin_addr.s_addr;
    }
    if (mine->sa_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(mine);
        const auto* b = reinterpret_cast<const sockaddr_in6*>(theirs);
        // IPv6 ignores flow info and scope id, so the same address on two interfaces compares
        // equal.
        return a->sin6_port == b->sin6_port && std::memcmp(&a->sin6_addr, &b->sin6_addr, sizeof a->sin6_addr) == 0;
    }
    return false;
}

QString DatagramSocket::Endpoint::toString() const
{
    if (isNull())
        return QStringLiteral("?");
    const auto* generic = reinterpret_cast<const sockaddr*>(address.data());
    if (generic->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(generic);
        return QStringLiteral("%1:%2").arg(QHostAddress(ntohl(in->sin_addr.s_addr)).toString()).arg(ntohs(in->sin_port));
    }
    if (generic->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(generic);
        return QStringLiteral("[%1]:%2").arg(QHostAddress(reinterpret_cast<const quint8*>(&in6->sin6_addr)).toString()).arg(ntohs(in6->sin6_port));
    }
    return QStringLiteral("?");
}

DatagramSocket::~DatagramSocket()
{
    close();
}

void DatagramSocket::fail(const QString& what)
{
    // Joins the failing call's name with the system message for the last socket error. It has to
    // run right after that call, before close() can change the error.
    FError = what + QStringLiteral(": ") + qt_error_string(lastError());
}

bool DatagramSocket::bind(const QHostAddress& address, quint16 port)
{
    // Binding again first closes any socket held before.
    close();
    const Endpoint endpoint = Endpoint::of(address, port);
    if (endpoint.isNull()) {
        FError = QStringLiteral("not an IPv4 or IPv6 address: \"%1\"").arg(address.toString());
        return false;
    }
    if (!startSockets()) {
        fail(QStringLiteral("sockets"));
        return false;
    }
    const bool ipv6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    const NativeSocket socket = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM, 0);
    FSocket = static_cast<qintptr>(socket);
    if (FSocket == NoSocket) {
        fail(QStringLiteral("socket"));
        return false;
    }
    if (::bind(socket, reinterpret_cast<const sockaddr*>(endpoint.address.data()), static_cast<AddressLength>(endpoint.length)) != 0) {
        fail(QStringLiteral("bind"));
        // fail() runs before close() so the error recorded is bind's own.
        close();
        return false;
    }
    // The protocol is recorded only once the bind has succeeded.
    FProtocol = address.protocol();
    return true;
}

void DatagramSocket::close()
{
    if (FSocket == NoSocket)
        return;
    closeNative(native(FSocket));
    FSocket = NoSocket;
    FProtocol = QAbstractSocket::UnknownNetworkLayerProtocol;
    // A new socket starts without a receive time-out, so the cache is cleared; otherwise
    // setReceiveTimeout could skip setting it.
    FReceiveTimeoutMs = -1;
}

bool DatagramSocket::sendTo(QByteArrayView bytes, const Endpoint& to)
{
    for (;;) {
        // Only an interruption by a signal retries, and it sends the whole datagram again. A short
        // count fails, with both counts in the message.
        const qint64 sent = ::sendto(native(FSocket), bytes.data(), static_cast<BufferLength>(bytes.size()), 0,
                                   reinterpret_cast<const sockaddr*>(to.address.data()), static_cast<AddressLength>(to.length));
        if (sent == bytes.size())
            return true;
        if (sent >= 0) {
            FError = QStringLiteral("sendto: %1 of %2 bytes sent").arg(sent).arg(bytes.size());
            return false;
        }
        if (!interrupted(lastError())) {
            fail(QStringLiteral("sendto"));
            return false;
        }
    }
}

bool DatagramSocket::setReceiveTimeout(int ms)
{
    // The system call is skipped when the value has not changed since it was last set.
    if (ms == FReceiveTimeoutMs)
        return true;
#ifdef Q_OS_WIN
    const DWORD timeout = static_cast<DWORD>(ms);
#else
    // Milliseconds are split into seconds and microseconds: 2500 gives 2 s and 500000 µs. receive
    // passes only positive values here; 0 would mean no time-out on both platforms.
    const timeval timeout { ms / 1000, static_cast<suseconds_t>((ms % 1000) * 1000) };
#endif
    if (::setsockopt(native(FSocket), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout) != 0) {
        fail(QStringLiteral("setsockopt"));
        return false;
    }
    FReceiveTimeoutMs = ms;
    return true;
}

qint64 DatagramSocket::receive(char* buffer, qint64 size, int waitMs, Endpoint* from)
{
    // One deadline covers the whole wait, so a retry after a signal uses only the time left; a
    // negative waitMs counts as 0.
    const QDeadlineTimer deadline(qMax(0, waitMs), Qt::PreciseTimer);
    int flags = 0;
    // A positive wait blocks through the socket time-out; zero or less only takes a datagram that
    // is already waiting.
    if (waitMs > 0) {
        if (!setReceiveTimeout(waitMs))
            return -1;
    } else {
#ifdef Q_OS_WIN
        // Winsock recvfrom has no per-call non-blocking flag, so a zero wait polls first and
        // returns -1 when nothing waits. When something waits, recvfrom below finds it at once.
        if (!readable(FSocket))
            return -1;
#else
        // With nothing waiting, recvfrom fails with a would-block error rather than a signal, so
        // -1 is returned below.
        flags = MSG_DONTWAIT;
#endif
    }
    // Without from, neither an address buffer nor a length is passed, and the sender is not
    // recorded.
    const AddressLength addressRoom = from ? static_cast<AddressLength>(from->address.size()) : 0;
    sockaddr* sender = from ? reinterpret_cast<sockaddr*>(from->address.data()) : nullptr;
    for (;;) {
        // Reset on every try, because recvfrom overwrites it with the length of the sender's
        // address.
        AddressLength senderLength = addressRoom;
        const qint64 received = ::recvfrom(native(FSocket), buffer, static_cast<BufferLength>(size), flags, sender,
                                         from ? &senderLength : nullptr);
#ifdef Q_OS_WIN
        // Windows reports a datagram longer than the buffer as an error, after filling the buffer.
        const bool cut = received < 0 && lastError() == WSAEMSGSIZE;
#else
        const bool cut = false;
#endif
        if (received >= 0 || cut) {
            if (from)
                from->length = static_cast<quint32>(senderLength);
            // A cut datagram reports size, the bytes that fit. Elsewhere recvfrom truncates a
            // longer datagram to size without an error.
            return cut ? size : received;
        }
        // Anything but a signal is a time-out or an error the call has consumed.
        if (!interrupted(lastError()))
            return -1;
        // A signal ended the wait early: wait again for what is left of it, never from the start
        // (signals that keep coming would otherwise make the wait endless).
        if (flags != 0)
            continue;
        // A 500 ms wait interrupted after 300 ms waits again for about 200 ms; once no time is
        // left, -1 is returned.
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || !setReceiveTimeout(static_cast<int>(left)))
            return -1;
    }
}
