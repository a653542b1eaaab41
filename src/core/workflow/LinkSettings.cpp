#include "LinkSettings.h"

#include "config/IniFile.h"
#include "link/ScaleNumber.h"
#include "link/TPBusComm.h"

LinkSettings LinkSettings::read(const IniFile* settings)
{
    LinkSettings result;
    if (!settings)
        return result;
    result.Port = settings->readInteger("Comm", "Port", result.Port);
    const int baud = settings->readInteger("Comm", "BaudRate", 0);
    result.BaudRate = baud >= 0 && baud < static_cast<int>(TPBusComm::BaudRateTable.size()) ? baud : 0;
    result.RetryDelay = qMax(0, settings->readInteger("Comm", "Retry delay", result.RetryDelay));
    result.BroadcastDelay = qMax(0, settings->readInteger("Comm", "Broadcast delay", result.BroadcastDelay));
    result.CommMode = settings->readInteger("Comm", "Mode", 0);
    result.SerialNo = settings->readInteger("Profile", "Serial No", DefaultScaleNo);
    return result;
}

QByteArray LinkSettings::defaultHost() const
{
    return ScaleNoToAddress(SerialNo, CommMode == 1);
}

void LinkSettings::applyTo(TPBusComm& link) const
{
    link.setBroadCast(false);
    link.setCommName(commName());
    link.SetBaudRate(static_cast<TPBusComm::TBaudRate>(BaudRate));
    link.setRetryInterval(RetryDelay);
    link.setRetryCount(DefaultRetryCount);
    link.setBroadCastInterval(BroadcastDelay);
}
