/*
 * Draws every random fault decision of a simulated scale from the single FRandom generator, so the
 * same seed and the same order of calls repeat a run. strikes decides whether a mode applies to a
 * packet and counts drops against the limit; the other methods build the damaged bytes.
 */
#include "FaultPlan.h"

#include "link/ScalePacket.h"

bool FaultPlan::strikes(FailureMode mode)
{
    const double probability = rate(mode);
    if (probability <= 0.0)
        return false;
    // Once the limit is reached no number is drawn, which changes the rest of the random sequence.
    if (mode == FailureMode::Drop && FDropLimit >= 0 && FDropped >= FDropLimit)
        return false;
    const bool struck = std::uniform_real_distribution<double>(0.0, 1.0)(FRandom) < probability;
    if (struck && mode == FailureMode::Drop)
        ++FDropped;
    return struck;
}

void FaultPlan::corrupt(QByteArray& packet)
{
    if (packet.size() < ScalePacket::ChecksumOffset)
        return;
    const auto offset = ScalePacket::DataOffset + static_cast<int>(FRandom() % ScalePacket::DataSize);
    // 1 + n % 255 lies in 1..255 and is never 0, so the XOR always changes the chosen byte.
    const auto flip = static_cast<char>(1 + FRandom() % 255);
    packet[offset] = static_cast<char>(packet.at(offset) ^ flip);
}

QByteArray FaultPlan::corruptReplyCode()
{
    char code = 0;
    do
        code = static_cast<char>(FRandom() & 0xFF);
    while (code == '\x02' || code == '\x55');
    return QByteArray(1, code);
}

QByteArray FaultPlan::strayDatagram()
{
    const auto randomBytes = [this](qsizetype size) {
        QByteArray bytes(size, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(FRandom() & 0xFF);
        return bytes;
    };
    switch (FRandom() % 3) {
    case 0:
        return QByteArray(1, '\x55');
    case 1: {
        QByteArray packet = randomBytes(ScalePacket::Size);
        // Not a reply code, so it reads as a data reply.
        packet[0] = '\x0E';
        ScalePacket::seal(reinterpret_cast<quint8*>(packet.data()));
        return packet;
    }
    default:
        return randomBytes(1 + static_cast<qsizetype>(FRandom() % 300));
    }
}
