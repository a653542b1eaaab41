#pragma once

#include "link/ScalePacket.h"
#include "link/SerialFrame.h"
#include "link/TPBusComm.h"
#include "link/Transport.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <functional>
#include <map>
#include <memory>

// Scales on a serial line, modelled in the test process: a frame sent is decoded and answered at
// once by the scale it addresses (by the scale number of the connect), or not at all. Waits for a
// reply that will not come end at once, so a test with many failures stays quick. The state is
// shared with the test, which keeps it while the link owns the line.
struct FakeScaleState {
    struct Scale {
        bool answersConnect = true;
        bool answersRead = true;
        bool answersDisconnect = true;
        QByteArray readData; // the 256 data bytes of a read reply (zeros when empty)
    };
    struct Packet {
        quint8 command = 0;
        quint16 address = 0;
        QByteArray data;
    };

    QMutex mutex;
    std::map<qint32, Scale> scales;
    // The scales acknowledge writes (any command but 0x0E, and the range clear 0x0E at address 4)
    // instead of answering them with a data reply.
    bool acknowledgesWrites = false;
    int opens = 0;
    QList<Packet> packets;
    // Called for every packet that reaches the line (from the link's thread).
    std::function<void(const Packet&)> onPacket;

    QList<Packet> packetsCopy()
    {
        QMutexLocker lock(&mutex);
        return packets;
    }
    int opensCount()
    {
        QMutexLocker lock(&mutex);
        return opens;
    }
};

class FakeScaleLine : public SerialLine
{
public:
    explicit FakeScaleLine(std::shared_ptr<FakeScaleState> state) : FState(std::move(state)) {}

    void open(const QString&) override
    {
        QMutexLocker lock(&FState->mutex);
        ++FState->opens;
        FOpen = true;
    }
    bool isOpen() const override { return FOpen; }
    void setSpeed(int bitsPerSecond) override { FSpeed = bitsPerSecond; }
    int speed() const override { return FSpeed; }
    void discardPending() override { FReply.clear(); }
    void send(QByteArrayView bytes) override
    {
        const SerialFrame::Decoded frame = SerialFrame::decode(bytes);
        FakeScaleState::Packet packet { ScalePacket::command(frame.packet), ScalePacket::address(frame.packet),
                                        frame.packet.mid(ScalePacket::DataOffset, ScalePacket::DataSize) };
        std::function<void(const FakeScaleState::Packet&)> onPacket;
        {
            QMutexLocker lock(&FState->mutex);
            FState->packets.append(packet);
            onPacket = FState->onPacket;
            FReply = answer(packet);
        }
        if (onPacket)
            onPacket(packet);
    }
    bool waitSent(const StopCheck& stopped) override { return !stopped(); }
    WaitResult receive(QByteArray& chunk, int, const StopCheck& stopped) override
    {
        if (stopped())
            return WaitResult::Stopped;
        if (FReply.isEmpty())
            return WaitResult::TimedOut;
        chunk = FReply;
        FReply.clear();
        return WaitResult::Received;
    }
    void close() override { FOpen = false; }

    static std::unique_ptr<TPBusComm> link(const std::shared_ptr<FakeScaleState>& state)
    {
        return std::make_unique<TPBusComm>(std::make_unique<FakeScaleLine>(state));
    }

private:
    FakeScaleState::Scale* scaleOf(const QByteArray& data)
    {
        for (auto& [number, scale] : FState->scales) {
            if (data.left(4) == IntToBcd(number, 8))
                return &scale;
        }
        return nullptr;
    }

    QByteArray answer(const FakeScaleState::Packet& packet)
    {
        static const QByteArray ack(1, '\x02');
        if (packet.command == 0x0E && packet.address == 1) {
            FConnected = scaleOf(packet.data);
            return FConnected && FConnected->answersConnect ? ack : QByteArray();
        }
        if (!FConnected || !FConnected->answersConnect)
            return {};
        if (packet.command == 0x0E && packet.address == 2) {
            FakeScaleState::Scale* scale = FConnected;
            FConnected = nullptr;
            return scale->answersDisconnect ? ack : QByteArray();
        }
        if (!FConnected->answersRead)
            return {};
        if (FState->acknowledgesWrites && (packet.command != 0x0E || packet.address == 4))
            return ack;
        return SerialFrame::encode(ScalePacket::build(packet.command, packet.address, FConnected->readData));
    }

    std::shared_ptr<FakeScaleState> FState;
    FakeScaleState::Scale* FConnected = nullptr;
    QByteArray FReply;
    int FSpeed = 9600;
    bool FOpen = false;
};
