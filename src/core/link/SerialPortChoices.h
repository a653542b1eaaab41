#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class IniFile;

// The serial ports the communication settings offer: "None" (0), COM1 to COM4 (1..4, each with
// the device it stands for), then the system's serial ports that none of COM1..COM4 stands for,
// numbered on from COM5. Choosing one of those records its device as SYSTEM.CFG
// [Comm] "COMn Device", so "COMn" reaches it wherever the port is opened.
struct SerialPortChoice {
    int Number = 0; // the [Comm] Port value
    QString Device; // empty for "None"

    // "COM2 (/dev/ttyS1)"; "None" for number 0 is left to the caller's language.
    QString text() const;
};

namespace SerialPortChoices {

// systemPorts: the device paths the system lists (QSerialPortInfo::systemLocation()).
QList<SerialPortChoice> list(const IniFile* settings, const QStringList& systemPorts);
// The device paths of the system's serial ports.
QStringList systemPorts();
// The index of the configured port in the list: the same number for 0..4; for a higher number
// the entry with that number's device (added to the list when the system does not show it).
int indexOf(QList<SerialPortChoice>& choices, int configuredPort, const IniFile* settings);
// Writes [Comm] Port and, for a port above COM4, its device.
bool write(IniFile& settings, const SerialPortChoice& choice);

} // namespace SerialPortChoices
