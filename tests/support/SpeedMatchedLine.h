#pragma once

#include "link/ScalePacket.h"
#include "link/SerialFrame.h"
#include "link/TPBusComm.h"
#include "link/Transport.h"

#include <QList>

#include <memory>

// A serial line to a scale that listens at one speed. A pty carries bytes whatever speed either
// end sets, so this model stands between the link and the real port: a frame sent at another
// speed than the scale's would reach it as noise, and here does not reach it at all; a connect
// that gets through switches the scale to the speed the connect names (byte 13).
// It records the speed of every frame sent.
class SpeedMatchedLine : public SerialLine
{
public:
    SpeedMatchedLine(std::unique_ptr<SerialLine> line, int scaleSpeed) : FLine(std::move(line)), FScaleSpeed(scaleSpeed) {}

    QList<int> sentSpeeds;
    int scaleSpeed() const { return FScaleSpeed; }

    void open(const QString& device) override { FLine->open(device); }
    bool isOpen() const override { return FLine->isOpen(); }
    void setSpeed(int bitsPerSecond) override { FLine->setSpeed(bitsPerSecond); }
    int speed() const override { return FLine->speed(); }
    void discardPending() override { FLine->discardPending(); }
    void send(QByteArrayView bytes) override
    {
        sentSpeeds.append(FLine->speed());
        if (FLine->speed() != FScaleSpeed)
            return;
        const SerialFrame::Decoded frame = SerialFrame::decode(bytes);
        FLine->send(bytes);
        if (frame.checksumOk && ScalePacket::command(frame.packet) == 0x0E && ScalePacket::address(frame.packet) == 1) {
            const int index = static_cast<quint8>(frame.packet.at(13));
            if (index < int(TPBusComm::BaudRateTable.size()))
                FScaleSpeed = TPBusComm::BaudRateTable[index];
        }
    }
    bool waitSent(const StopCheck& stopped) override { return FLine->waitSent(stopped); }
    WaitResult receive(QByteArray& chunk, int timeoutMs, const StopCheck& stopped) override
    {
        return FLine->receive(chunk, timeoutMs, stopped);
    }
    void close() override { FLine->close(); }

private:
    std::unique_ptr<SerialLine> FLine;
    int FScaleSpeed;
};
