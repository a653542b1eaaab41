/*
 * Sends ICMP echo requests and matches their replies asynchronously, through whichever method the
 * constructor found. probe() records the pending address, bumps a generation counter and starts
 * the time-out. finish() is the single exit: the timer, a matching reply, the ping program's exit
 * or a deferred failure may each call it, and only the first call while a probe is pending emits
 * finished.
 */
#include "IcmpEchoProbe.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

constexpr quint8 EchoRequest = 8;
constexpr quint8 EchoReply = 0;
constexpr int HeaderSize = 8;

// One's-complement sum of big-endian 16-bit words. An odd last byte counts as a high byte padded
// with zero. The sum is taken while the checksum field is still zero.
quint16 internetChecksum(const quint8* bytes, int size)
{
    quint32 sum = 0;
    for (int i = 0; i + 1 < size; i += 2)
        sum += static_cast<quint32>(bytes[i] << 8 | bytes[i + 1]);
    if (size % 2 != 0)
        sum += static_cast<quint32>(bytes[size - 1] << 8);
    // Carries are folded back until none are left, e.g. 0x1FFFE becomes 0xFFFE + 1 = 0xFFFF.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<quint16>(~sum);
}

QString pingProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("ping"));
}

} // namespace

// The random identifier tells this probe's replies apart on a raw socket, which receives every
// echo reply the host gets.
IcmpEchoProbe::IcmpEchoProbe(QObject* parent)
    : EchoProbe(parent)
    , FTimeout(new QTimer(this))
    , FIdentifier(static_cast<quint16>(QRandomGenerator::global()->generate()))
{
    FTimeout->setSingleShot(true);
    connect(FTimeout, &QTimer::timeout, this, [this] { finish(false); });
#ifdef Q_OS_UNIX
    // The sockets are non-blocking, so readReplies can drain them until recvfrom fails. When
    // neither socket opens, or the platform is not Unix, the ping program is the fallback.
    FSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    FMethod = Method::DatagramSocket;
    if (FSocket < 0) {
        FSocket = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        FMethod = Method::RawSocket;
    }
    if (FSocket >= 0) {
        FNotifier = new QSocketNotifier(FSocket, QSocketNotifier::Read, this);
        connect(FNotifier, &QSocketNotifier::activated, this, [this] { readReplies(); });
        return;
    }
#endif
    FMethod = pingProgram().isEmpty() ? Method::None : Method::PingProgram;
}

IcmpEchoProbe::~IcmpEchoProbe()
{
    // The process is disconnected first, so that killing it calls no slot of a half-destroyed
    // probe.
    if (FPing) {
        FPing->disconnect(this);
        FPing->kill();
        FPing->waitForFinished(1000);
    }
#ifdef Q_OS_UNIX
    if (FSocket >= 0)
        ::close(FSocket);
#endif
}

void IcmpEchoProbe::probe(const QHostAddress& address, int timeoutMs)
{
    // A pending probe is ended as not replied before the new one takes its place.
    if (FPending)
        finish(false);
    FPending = address;
    const quint32 generation = ++FGeneration;
    // The time-out runs for every method, so a ping program that hangs still ends the probe in
    // time.
    FTimeout->start(qMax(0, timeoutMs));
    if (FMethod == Method::PingProgram) {
        startPingProgram(timeoutMs);
        return;
    }
    // A failure here is reported from the event loop, never from inside probe(). The generation
    // check stops a failure queued for an earlier probe from ending a later one.
    if (address.protocol() != QAbstractSocket::IPv4Protocol || !sendRequest())
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == FGeneration)
                finish(false);
        });
}

bool IcmpEchoProbe::sendRequest()
{
#ifdef Q_OS_UNIX
    if (FSocket < 0)
        return false;
    // A new sequence number for each request keeps a late reply to an earlier probe from matching.
    ++FSequence;
    // Type, code, a zero checksum, then identifier and sequence, each high byte first.
    quint8 packet[HeaderSize] = { EchoRequest, 0, 0, 0, static_cast<quint8>(FIdentifier >> 8), static_cast<quint8>(FIdentifier),
                                  static_cast<quint8>(FSequence >> 8), static_cast<quint8>(FSequence) };
    const quint16 sum = internetChecksum(packet, HeaderSize);
    packet[2] = static_cast<quint8>(sum >> 8);
    packet[3] = static_cast<quint8>(sum);
    sockaddr_in target {};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(FPending->toIPv4Address());
    return ::sendto(FSocket, packet, HeaderSize, 0, reinterpret_cast<const sockaddr*>(&target), sizeof target) == HeaderSize;
#else
    return false;
#endif
}

void IcmpEchoProbe::readReplies()
{
#ifdef Q_OS_UNIX
    quint8 buffer[1500];
    for (;;) {
        sockaddr_in source {};
        socklen_t sourceSize = sizeof source;
        const ssize_t size = ::recvfrom(FSocket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&source), &sourceSize);
        // EAGAIN, meaning the socket is drained, and any other error both end the loop.
        if (size < 0)
            return;
        int offset = 0;
        // A raw socket hands over the IP header too; a datagram socket only the ICMP message,
        // and the system puts its own identifier in it.
        if (FMethod == Method::RawSocket) {
            if (size < 20)
                continue;
            // The header length is the low nibble of the first byte in 32-bit words, e.g. 0x45
            // gives 20 bytes.
            offset = (buffer[0] & 0x0F) * 4;
        }
        // Datagrams that arrive while nothing is pending are still read, so the socket does not
        // stay readable.
        if (size - offset < HeaderSize || !FPending)
            continue;
        const quint8* icmp = buffer + offset;
        const quint16 identifier = static_cast<quint16>(icmp[4] << 8 | icmp[5]);
        const quint16 sequence = static_cast<quint16>(icmp[6] << 8 | icmp[7]);
        // A reply must be an echo reply with the current sequence number, coming from the probed
        // address.
        if (icmp[0] != EchoReply || sequence != FSequence || ntohl(source.sin_addr.s_addr) != FPending->toIPv4Address())
            continue;
        if (FMethod == Method::RawSocket && identifier != FIdentifier)
            continue;
        // finish clears FPending, so any further datagrams read in this loop are skipped.
        finish(true);
    }
#endif
}

void IcmpEchoProbe::startPingProgram(int timeoutMs)
{
    FPing = new QProcess(this);
    QProcess* process = FPing;
    // FPing == process only holds for the current process. One killed by finish, or replaced by a
    // newer probe, reports nothing, yet it is still deleted here.
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
        if (FPing == process)
            finish(status == QProcess::NormalExit && exitCode == 0);
        process->deleteLater();
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // A process that fails to start emits no finished signal, so it is ended and deleted here.
        if (error == QProcess::FailedToStart && FPing == process) {
            finish(false);
            process->deleteLater();
        }
    });
#ifdef Q_OS_WIN
    // Windows ping takes its wait in milliseconds.
    process->start(pingProgram(), { QStringLiteral("-n"), QStringLiteral("1"), QStringLiteral("-w"), QString::number(qMax(1, timeoutMs)),
                                    FPending->toString() });
#else
    // Here the wait is in whole seconds, rounded up and at least 1: 1500 ms gives 2. The -n option
    // asks for numeric output.
    const int seconds = qMax(1, (timeoutMs + 999) / 1000);
    process->start(pingProgram(), { QStringLiteral("-n"), QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"),
                                    QString::number(seconds), FPending->toString() });
#endif
}

void IcmpEchoProbe::finish(bool replied)
{
    // With nothing pending this returns at once, which makes repeated calls harmless.
    if (!FPending)
        return;
    const QHostAddress address = *FPending;
    // State is cleared before the signal, so a slot that calls probe() starts from scratch.
    FPending.reset();
    FTimeout->stop();
    if (FPing) {
        QProcess* process = FPing;
        FPing = nullptr;
        // A killed process still emits finished later. Its slot then only deletes it, because
        // FPing no longer points to it.
        if (process->state() != QProcess::NotRunning) {
            process->kill();
        }
    }
    emit finished(address, replied);
}
