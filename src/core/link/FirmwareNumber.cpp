/*
 * Builds the firmware number from reply data bytes 16 and 17, high byte first: 0x15 and 0x60 give
 * 5472.
 */
#include "FirmwareNumber.h"

#include "ScaleCapabilities.h"
#include "TPBusComm.h"

std::optional<int> ReadFirmwareNumber(TPBusComm& link)
{
    link.setBlockData(capabilityRequest());
    if (!link.ReadBlock(ScaleCommand::ControlCommand, ScaleCommand::Firmware))
        return std::nullopt;
    return link.dataBlock()[16] * 256 + link.dataBlock()[17];
}
