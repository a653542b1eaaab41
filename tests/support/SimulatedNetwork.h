#pragma once

#include "FaultPlan.h"
#include "ScaleDevice.h"
#include "SimulatedScale.h"

#include "link/ScalePacket.h"
#include "link/Transport.h"

#include <QHostAddress>
#include <QMap>

#include <map>
#include <memory>

// Simulated IP scales in the test's own process, one per address, reached by a link whose
// datagram side is SimulatedDatagramLink. Each scale can be made to leave one kind of packet
// unanswered or to refuse it (every other packet it answers as a scale does); it counts the packets of
// every command it was sent.
struct SimulatedNetwork {
    enum class Fault { None, Silent, Refused };

    struct Node {
        explicit Node(const QByteArray& address, ScaleConfig config)
            : device(config)
            , linkNumber(static_cast<qint32>(QHostAddress(QString::fromLatin1(address)).toIPv4Address()))
        {
        }
        ScaleDevice device;
        FaultPlan faults;
        SimulatedScale scale { device, faults };
        qint32 linkNumber = 0;
        // The packet the fault strikes: its command, and its address unless that is -1.
        quint8 faultCommand = 0;
        int faultAddress = -1;
        Fault fault = Fault::None;
        QMap<quint8, int> commands;
    };

    Node& add(const QByteArray& address, ScaleConfig config = {})
    {
        return *(nodes[address] = std::make_unique<Node>(address, std::move(config)));
    }

    std::map<QByteArray, std::unique_ptr<Node>> nodes;
};

// Answers at once, on the caller's thread; a packet that gets no answer times out at once.
class SimulatedDatagramLink : public DatagramLink
{
public:
    explicit SimulatedDatagramLink(SimulatedNetwork& network) : FNetwork(network) {}
    void setDestination(const QByteArray& host, quint16) override { FHost = host; }
    void discardPending() override { FReply.clear(); }
    void send(QByteArrayView bytes) override
    {
        FReply.clear();
        const auto found = FNetwork.nodes.find(FHost);
        if (found == FNetwork.nodes.end())
            return;
        SimulatedNetwork::Node& node = *found->second;
        const QByteArray packet = bytes.toByteArray();
        const quint8 command = ScalePacket::command(packet);
        ++node.commands[command];
        const bool struck = command == node.faultCommand && (node.faultAddress < 0 || node.faultAddress == ScalePacket::address(packet));
        if (struck && node.fault == SimulatedNetwork::Fault::Silent)
            return;
        if (struck && node.fault == SimulatedNetwork::Fault::Refused) {
            FReply = QByteArray(1, '\x55');
            return;
        }
        const SimulatedScale::Outcome outcome = node.scale.process(bytes, node.linkNumber);
        if (outcome.reply)
            FReply = outcome.bytes;
    }
    bool waitSent(const StopCheck& stopped) override { return !stopped(); }
    WaitResult receive(QByteArray& chunk, int, const StopCheck& stopped) override
    {
        if (stopped())
            return WaitResult::Stopped;
        if (FReply.isEmpty())
            return WaitResult::TimedOut;
        chunk = std::exchange(FReply, QByteArray());
        return WaitResult::Received;
    }
    void close() override {}

private:
    SimulatedNetwork& FNetwork;
    QByteArray FHost;
    QByteArray FReply;
};
