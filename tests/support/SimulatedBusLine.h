#pragma once

#include "FrameAssembler.h"
#include "SimulatedBus.h"

#include "link/SerialFrame.h"
#include "link/Transport.h"

#include <QByteArray>

// The PC's end of a serial line whose far end is a bus of simulated scales in the test's own
// process: a frame sent reaches every scale at once, their replies are read back at once. A
// scale that does not answer leaves the wait to its time-out.
class SimulatedBusLine : public SerialLine
{
public:
    explicit SimulatedBusLine(SimulatedBus& bus) : FBus(bus) {}
    void open(const QString&) override { FOpen = true; }
    bool isOpen() const override { return FOpen; }
    void setSpeed(int bitsPerSecond) override { FSpeed = bitsPerSecond; }
    int speed() const override { return FSpeed; }
    void discardPending() override { FReply.clear(); }
    void send(QByteArrayView bytes) override
    {
        for (const QByteArray& frame : FAssembler.feed(bytes)) {
            for (const SimulatedScale::Outcome& outcome : FBus.bus.process(SerialFrame::decode(frame).packet))
                FReply += outcome.bytes.size() == 1 ? outcome.bytes : SerialFrame::encode(outcome.bytes);
        }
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

private:
    SimulatedBus& FBus;
    FrameAssembler FAssembler;
    QByteArray FReply;
    int FSpeed = 9600;
    bool FOpen = false;
};
