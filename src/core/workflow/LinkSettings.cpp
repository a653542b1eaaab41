/*
 * Reads the run's link settings from the settings file and sets them on a link before each run.
 */
#include "LinkSettings.h"

#include "config/IniFile.h"
#include "config/SettingRanges.h"
#include "link/ScaleNumber.h"
#include "link/SerialPortName.h"
#include "link/TPBusComm.h"

LinkSettings LinkSettings::read(const IniFile* settings)
{
    LinkSettings result;
    // Without a settings file every field keeps its default, for example port 2 and serial number
    // 1234.
    if (!settings)
        return result;
    result.Port = settings->readInteger("Comm", "Port", result.Port);
    result.BaudRate = SettingRanges::read(*settings, "Comm", "BaudRate");
    result.RetryDelay = SettingRanges::read(*settings, "Comm", "Retry delay");
    result.BroadcastDelay = SettingRanges::read(*settings, "Comm", "Broadcast delay");
    // Any value other than 1 leaves defaultHost building a serial address.
    result.CommMode = settings->readInteger("Comm", "Mode", 0);
    result.SerialNo = settings->readInteger("Profile", "Serial No", DefaultScaleNo);
    // Read after Port, because the device is looked up by the "COMn" name the port number gives.
    result.SerialDevice = serialDeviceName(result.commName(), settings);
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
    // An empty device leaves the link's own default device for that port name.
    if (!SerialDevice.isEmpty())
        link.setSerialDevice(SerialDevice);
    // The stored index (0..4) is cast straight to the link's speed enum.
    link.SetBaudRate(static_cast<TPBusComm::TBaudRate>(BaudRate));
    link.setRetryInterval(RetryDelay);
    link.setRetryCount(DefaultRetryCount);
    link.setBroadCastInterval(BroadcastDelay);
}
