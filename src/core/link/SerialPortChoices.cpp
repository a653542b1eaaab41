/*
 * Builds the list of ports the settings offer, maps a configured [Comm] Port number to an index in
 * it, and writes a choice back. list resolves COM1..COM4 through serialDeviceName and the
 * settings, then appends the system ports not yet listed, numbered on from 5. indexOf relies on
 * that layout, where the index equals the number for the first five entries. write stores the
 * device only for numbers above 4, which is what lets serialDeviceName find those numbers later.
 */
#include "SerialPortChoices.h"

#include "SerialPortName.h"

#include "config/IniFile.h"

#include <QSerialPortInfo>

namespace {

constexpr int kNamedPorts = 4;

// Gives the key that serialDeviceName reads, e.g. number 6 gives "COM6 Device".
QByteArray deviceKey(int number)
{
    return "COM" + QByteArray::number(number) + " Device";
}

} // namespace

QString SerialPortChoice::text() const
{
    return QStringLiteral("COM%1 (%2)").arg(Number).arg(Device);
}

namespace SerialPortChoices {

QList<SerialPortChoice> list(const IniFile* settings, const QStringList& systemPorts)
{
    QList<SerialPortChoice> choices;
    choices.append({ 0, QString() });
    // Holds every device already listed, so a system port reached through COM1..COM4, or listed
    // twice by the system, appears once.
    QStringList taken;
    for (int number = 1; number <= kNamedPorts; ++number) {
        const QString device = serialDeviceName(QStringLiteral("COM%1").arg(number), settings);
        choices.append({ number, device });
        taken.append(device);
    }
    int next = kNamedPorts + 1;
    for (const QString& device : systemPorts) {
        if (device.isEmpty() || taken.contains(device))
            continue;
        choices.append({ next++, device });
        taken.append(device);
    }
    return choices;
}

QStringList systemPorts()
{
    QStringList devices;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& port : ports)
        devices.append(port.systemLocation());
    devices.sort();
    return devices;
}

int indexOf(QList<SerialPortChoice>& choices, int configuredPort, const IniFile* settings)
{
    if (configuredPort <= 0)
        return 0;
    if (configuredPort <= kNamedPorts)
        return configuredPort;
    const QString device = serialDeviceName(QStringLiteral("COM%1").arg(configuredPort), settings);
    // Entries above COM4 have no fixed index and may have other numbers than the configured one,
    // so they are matched by device.
    for (int i = kNamedPorts + 1; i < choices.size(); ++i) {
        if (choices[i].Device == device)
            return i;
    }
    if (device.isEmpty())
        return 0;
    // The added entry is numbered by its index, which need not equal configuredPort.
    choices.append({ static_cast<int>(choices.size()), device });
    return static_cast<int>(choices.size()) - 1;
}

bool write(IniFile& settings, const SerialPortChoice& choice)
{
    // Port and device are committed together, and the result is that of the commit.
    settings.beginBatch();
    settings.writeInteger("Comm", "Port", choice.Number);
    if (choice.Number > kNamedPorts)
        settings.writeString("Comm", deviceKey(choice.Number), choice.Device.toUtf8());
    return settings.commitBatch();
}

} // namespace SerialPortChoices
