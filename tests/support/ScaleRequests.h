#pragma once

#include "link/ScalePacket.h"

#include <QByteArray>

// The connect packet a PC sends to the scale with this number (command 0x0E, address 1, the
// number in BCD, least significant pair first).
inline QByteArray connectPacket(qint32 scaleNo)
{
    return ScalePacket::build(0x0E, 1, IntToBcd(scaleNo, 8));
}
