#include "FirmwareNumber.h"

#include "ScaleCapabilities.h"
#include "TPBusComm.h"

std::optional<int> ReadFirmwareNumber(TPBusComm& link)
{
    constexpr quint8 Command = 0x0E;
    constexpr quint16 Address = 16;
    link.setBlockData(capabilityRequest());
    if (!link.ReadBlock(Command, Address))
        return std::nullopt;
    return link.dataBlock()[16] * 256 + link.dataBlock()[17];
}
