/*
 * Runs one received packet through the fault plan and the device under a single lock, counting
 * each step. process() draws the forging faults first, then drop, the delay and refuse. Only after
 * those does the device handle the packet, and its acknowledgement or data reply is corrupted when
 * those faults strike.
 */
#include "SimulatedScale.h"

SimulatedScale::Outcome SimulatedScale::process(QByteArrayView packet, std::optional<qint32> linkNumber)
{
    // The lock covers the whole call, so draws, device state and statistics stay in packet order
    // across threads.
    const std::lock_guard lock(FLock);
    ++FStatistics.received;
    Outcome outcome;
    // Forged datagrams come whether or not the packet itself gets through: a fake
    // acknowledgement for a lost packet is the one that does harm.
    if (FFaults.strikes(FailureMode::FakeAck)) {
        outcome.forged.append(QByteArray(1, '\x02'));
        ++FStatistics.fakeAcks;
    }
    if (FFaults.strikes(FailureMode::Stray)) {
        outcome.forged.append(FFaults.strayDatagram());
        ++FStatistics.strays;
    }
    if (FFaults.strikes(FailureMode::Drop)) {
        ++FStatistics.dropped;
        // A dropped packet never reaches the device and draws no delay, but any forged datagrams
        // drawn above are still returned.
        return outcome;
    }
    outcome.delayMs = FFaults.delayMs();
    // This refusal bypasses the device, so its memory is unchanged, yet it counts as a reply.
    if (FFaults.strikes(FailureMode::Refuse)) {
        ++FStatistics.refused;
        ++FStatistics.replies;
        outcome.reply = true;
        outcome.bytes = QByteArray(1, '\x55');
        return outcome;
    }
    ScaleDevice::Reply reply = FDevice.handle(packet, linkNumber);
    switch (reply.kind) {
    case ScaleDevice::Reply::None:
        // The device gave nothing to send, so reply stays false and replies is not counted.
        return outcome;
    case ScaleDevice::Reply::Acknowledge:
    case ScaleDevice::Reply::Refusal:
        outcome.bytes = QByteArray(1, reply.kind == ScaleDevice::Reply::Acknowledge ? '\x02' : '\x55');
        if (FFaults.strikes(FailureMode::CorruptAck)) {
            outcome.bytes = FFaults.corruptReplyCode();
            ++FStatistics.corrupted;
        }
        break;
    case ScaleDevice::Reply::Data:
        if (FFaults.strikes(FailureMode::Corrupt)) {
            FFaults.corrupt(reply.packet);
            ++FStatistics.corrupted;
        }
        outcome.bytes = reply.packet;
        break;
    }
    outcome.reply = true;
    ++FStatistics.replies;
    return outcome;
}

SimulatedScale::Statistics SimulatedScale::statistics() const
{
    const std::lock_guard lock(FLock);
    return FStatistics;
}

void SimulatedScale::leaveSession()
{
    const std::lock_guard lock(FLock);
    FDevice.leaveSession();
}
