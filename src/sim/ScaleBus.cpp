/*
 * Passes each packet to every scale on the line and collects the replies. First, a valid connect
 * packet that names a serial number makes every scale other than the one named leave its session.
 * This ensures that only the named scale answers afterwards.
 */
#include "ScaleBus.h"

#include "link/ScaleCommands.h"
#include "link/ScaleNumber.h"
#include "link/ScalePacket.h"

void ScaleBus::add(qint32 serialNo, SimulatedScale& scale)
{
    FMembers.append({ serialNo, &scale });
}

QList<SimulatedScale::Outcome> ScaleBus::process(QByteArrayView packet)
{
    // This check only applies when there is more than one scale, and only to whole packets whose
    // checksum matches.
    if (FMembers.size() > 1 && packet.size() == ScalePacket::Size
        && ScalePacket::checksumMatches(reinterpret_cast<const quint8*>(packet.data()))) {
        const QByteArray bytes = packet.toByteArray();
        const QByteArrayView named = QByteArrayView(bytes).sliced(ScalePacket::DataOffset, 4);
        if (ScalePacket::command(bytes) == ScaleCommand::ControlCommand && ScalePacket::address(bytes) == ScaleCommand::Connect
            && named != QByteArrayView("\0\0\0\0", 4)) {
            for (const Member& member : FMembers) {
                if (named != IntToBcd(member.serialNo, 8))
                    member.scale->leaveSession();
            }
        }
    }
    QList<SimulatedScale::Outcome> replies;
    for (const Member& member : FMembers) {
        SimulatedScale::Outcome outcome = member.scale->process(packet, std::nullopt);
        // Scales that have no reply are left out, so the list can be shorter than the bus or
        // empty.
        if (outcome.reply)
            replies.append(std::move(outcome));
    }
    return replies;
}
