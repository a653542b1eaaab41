#include "FaultPlan.h"

#include "link/ScalePacket.h"

bool FaultPlan::strikes(FailureMode mode)
{
    const double probability = rate(mode);
    if (probability <= 0.0)
        return false;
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
    const auto flip = static_cast<char>(1 + FRandom() % 255);
    packet[offset] = static_cast<char>(packet.at(offset) ^ flip);
}
