#pragma once

#include "link/ScalePacket.h"
#include "link/TPBusComm.h"
#include "link/Transport.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QThread>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

// IP scales modelled in the test process, one per address, reached by as many links at once as
// a run has sessions: a datagram sent is answered at once by the scale at its destination (an
// acknowledgement, or a data reply with the scale's read data), or never by a silent scale,
// whose waits last their whole time-out (ended early only by a stop). It counts how many scales
// are in a session (connected, not yet disconnected) at the same time.
struct FakeScaleNetwork {
    struct Scale {
        bool silent = false;
        QByteArray readData; // the 256 data bytes of a read reply (zeros when empty)
        int replyDelayMs = 0; // each answer waits this long (a slow scale)
    };
    struct Packet {
        QByteArray host;
        quint8 command = 0;
        quint16 address = 0;
        QByteArray data;
    };

    std::mutex mutex;
    std::map<QByteArray, Scale> scales;
    QList<Packet> packets;
    int inSession = 0;
    int mostInSession = 0;
    // Called for every packet (from the link's thread), after it is recorded.
    std::function<void(const Packet&)> onPacket;

    QList<Packet> packetsTo(const QByteArray& host)
    {
        std::lock_guard<std::mutex> lock(mutex);
        QList<Packet> found;
        for (const Packet& packet : std::as_const(packets)) {
            if (packet.host == host)
                found.append(packet);
        }
        return found;
    }
    int most()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return mostInSession;
    }

    // A link whose UDP side reaches these scales (its serial side is a plain serial port).
    static std::unique_ptr<TPBusComm> link(const std::shared_ptr<FakeScaleNetwork>& network);
};

class FakeDatagramLink : public DatagramLink
{
public:
    explicit FakeDatagramLink(std::shared_ptr<FakeScaleNetwork> network) : FNetwork(std::move(network)) {}

    void setDestination(const QByteArray& host, quint16) override { FHost = host; }
    void discardPending() override { FReply.clear(); }
    void send(QByteArrayView bytes) override
    {
        const QByteArray packet = bytes.toByteArray();
        FakeScaleNetwork::Packet sent { FHost, ScalePacket::command(packet), ScalePacket::address(packet),
                                        packet.mid(ScalePacket::DataOffset, ScalePacket::DataSize) };
        std::function<void(const FakeScaleNetwork::Packet&)> onPacket;
        {
            std::lock_guard<std::mutex> lock(FNetwork->mutex);
            FNetwork->packets.append(sent);
            onPacket = FNetwork->onPacket;
            FReply.clear();
            FDelayMs = 0;
            const auto scale = FNetwork->scales.find(FHost);
            if (scale != FNetwork->scales.end() && !scale->second.silent) {
                FReply = answer(sent, scale->second);
                FDelayMs = scale->second.replyDelayMs;
            }
        }
        if (onPacket)
            onPacket(sent);
    }
    bool waitSent(const StopCheck& stopped) override { return !stopped(); }
    WaitResult receive(QByteArray& chunk, int timeoutMs, const StopCheck& stopped) override
    {
        const QDeadlineTimer deadline(FReply.isEmpty() ? timeoutMs : qMin(timeoutMs, FDelayMs));
        while (!deadline.hasExpired()) {
            if (stopped())
                return WaitResult::Stopped;
            QThread::msleep(1);
        }
        if (stopped())
            return WaitResult::Stopped;
        if (FReply.isEmpty() || FDelayMs > timeoutMs)
            return WaitResult::TimedOut;
        chunk = std::exchange(FReply, QByteArray());
        return WaitResult::Received;
    }
    void close() override {}

private:
    QByteArray answer(const FakeScaleNetwork::Packet& packet, const FakeScaleNetwork::Scale& scale)
    {
        static const QByteArray ack(1, '\x02');
        if (packet.command == 0x0E && packet.address == 1) {
            if (!FConnected) {
                FConnected = true;
                FNetwork->mostInSession = qMax(FNetwork->mostInSession, ++FNetwork->inSession);
            }
            return ack;
        }
        if (packet.command == 0x0E && packet.address == 2) {
            if (FConnected) {
                FConnected = false;
                --FNetwork->inSession;
            }
            return ack;
        }
        // Memory writes, range clears and price updates are acknowledged; other control packets read.
        if (packet.command != 0x0E || packet.address == 4 || packet.address == 6)
            return ack;
        return ScalePacket::build(packet.command, packet.address, scale.readData);
    }

    std::shared_ptr<FakeScaleNetwork> FNetwork;
    QByteArray FHost;
    QByteArray FReply;
    int FDelayMs = 0;
    bool FConnected = false;
};

inline std::unique_ptr<TPBusComm> FakeScaleNetwork::link(const std::shared_ptr<FakeScaleNetwork>& network)
{
    return std::make_unique<TPBusComm>(nullptr, std::make_unique<FakeDatagramLink>(network));
}
