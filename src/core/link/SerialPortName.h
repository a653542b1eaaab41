#pragma once

#include <QString>

class IniFile;

// The device behind a port name of the settings: "COMn" is SYSTEM.CFG [Comm] "COMn Device" when
// that is set, else /dev/ttyS(n-1) on Linux and the name itself on Windows. Any other text
// (a device path) is taken as it stands; "COM0" and an empty name give an empty device (no port).
QString serialDeviceName(const QString& commName, const IniFile* settings);
