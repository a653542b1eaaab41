#include "FaultPlan.h"

#include "link/ScalePacket.h"

bool FaultPlan::strikes(FailureMode mode)
{
    const double probability = rate(mode);
    if (probability <= 0.0)
        return false;
    return std::uniform_real_distribution<double>(0.0, 1.0)(FRandom) < probability;
}

void FaultPlan::corrupt(QByteArray& packet)
{
    if (packet.size() < ScalePacket::ChecksumOffset)
        return;
    const auto offset = ScalePacket::DataOffset + static_cast<int>(FRandom() % ScalePacket::DataSize);
    const auto flip = static_cast<char>(1 + FRandom() % 255);
    packet[offset] = static_cast<char>(packet.at(offset) ^ flip);
}
