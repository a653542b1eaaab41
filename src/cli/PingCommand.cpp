/*
 * Implements ping. It parses the address and sets up a TPBusComm link from the SYSTEM.CFG link
 * settings. It then connects, reads the capabilities and the firmware number, and disconnects,
 * printing one line per step. An address that contains a dot is taken as an IP address and uses
 * UDP on the default port; anything else goes over the serial link. The exit code is Done only
 * when the capabilities, the firmware and the disconnect all succeeded, and a LinkError thrown
 * during the exchange ends with Failed.
 */
#include "PingCommand.h"

#include "config/SystemSettings.h"
#include "link/FirmwareNumber.h"
#include "link/LinkError.h"
#include "link/ScaleCapabilities.h"
#include "link/ScaleNumber.h"
#include "link/SerialPortName.h"
#include "link/TPBusComm.h"
#include "status/TextStatusSink.h"
#include "workflow/LinkSettings.h"

namespace {

const char* pluClassName(int pluClass)
{
    // The index is clamped to 0..2, so an out-of-range class still gets a name: 7 becomes
    // qBound(0, 7, 2) = 2, which prints "No Limit".
    static const char* const names[] = { "1024 PLU", "5120 PLU", "No Limit" };
    return names[qBound(0, pluClass, 2)];
}

const char* messageClassName(int messageClass)
{
    static const char* const names[] = { "197 messages", "1221 messages", "20000 messages", "model byte 2" };
    // Clamped to 0..3 in the same way, so a negative class prints the first entry.
    return names[qBound(0, messageClass, 3)];
}

void printCapabilities(const ScaleCapabilities& caps, QTextStream& out)
{
    out << "PLU class: " << caps.pluClass << " (" << pluClassName(caps.pluClass) << ")\n";
    out << "message class: " << caps.messageClass << " (" << messageClassName(caps.messageClass) << ")\n";
    out << "scale kind: " << QString::fromLatin1(caps.scaleKind) << '\n';
    out << "font type: " << caps.fontType << '\n';
    out << "message count: ";
    if (caps.messageCountReported)
        out << caps.messageCount << '\n';
    else
        out << "not reported\n";
    out << "name width: " << caps.nameWidth << '\n';
    // The third flag prints as 0 or 1 whatever its stored value.
    out << "label flags: " << caps.labelFlag1 << ' ' << caps.labelFlag2 << ' ' << (caps.labelFlag3 ? 1 : 0) << '\n';
}

} // namespace

int PingCommand::execute(const CommandLine& line, Console& console)
{
    QTextStream& out = console.out;
    QTextStream& err = console.err;
    const QStringList arguments = line.arguments();
    const QByteArray address = arguments.first().toUtf8();
    // The choice of transport rests only on whether the text contains a dot.
    const bool isIP = address.contains('.');
    const std::optional<qint32> scaleNo = parseScaleAddress(address, isIP);
    // An address that does not parse is rejected before any settings are read or any link is
    // opened.
    if (!scaleNo) {
        err << "tessra-cli ping: \"" << arguments.first()
            << "\" is not a scale address (an IP address, or a serial number of at most 8 digits)\n";
        return ExitCode::Usage;
    }

    const SystemSettings& settings = systemSettings();
    const LinkSettings linkSettings = LinkSettings::read(settings.SettingsFile.get());
    TPBusComm link;
    link.setRetryInterval(linkSettings.RetryDelay);
    link.setBroadCastInterval(linkSettings.BroadcastDelay);
    link.setMode(isIP ? TPBusComm::tmTCPIP : TPBusComm::tmCOM);
    link.setHost(address);
    out << "address: " << arguments.first() << '\n';
    if (isIP) {
        out << "link: UDP " << arguments.first() << ':' << TPBusComm::DefaultUdpPort << '\n';
    } else {
        const IniFile* ini = settings.SettingsFile.get();
        link.setCommName(linkSettings.commName());
        // The serial device from the settings replaces the default only when it is set.
        if (!linkSettings.SerialDevice.isEmpty())
            link.setSerialDevice(linkSettings.SerialDevice);
        link.SetBaudRate(static_cast<TPBusComm::TBaudRate>(linkSettings.BaudRate));
        out << "link: serial " << link.commName() << " (" << serialDeviceName(link.commName(), ini) << ") at "
            << TPBusComm::BaudRateTable[link.baudRate()] << " baud\n";
    }
    out << "scale number: " << *scaleNo << '\n';
    // Flushed so the setup lines appear before a link step that may block or throw.
    out.flush();

    bool allDone = false;
    try {
        // Opened with true here and closed with false below, on both the connected and the
        // failed-connect paths.
        link.OpenLink(true, address, TPBusComm::DefaultUdpPort);
        if (!link.Connect(*scaleNo)) {
            out << "connect: failed\n";
        } else {
            out << "connect: ok\n";
            TextStatusSink status;
            // Status lines from the capability read are forwarded to out as they arrive.
            QObject::connect(&status, &TextStatusSink::lineAdded, [&out](const QString& line) { out << line << '\n'; });
            ScaleCapabilities caps;
            const bool capsRead = ReadCapabilities(link, caps, status, 0);
            if (capsRead)
                printCapabilities(caps, out);
            else
                out << "capabilities: read failed\n";
            // The firmware is read only after the capabilities were read; when they failed, no
            // firmware line is printed.
            const std::optional<int> firmware = capsRead ? ReadFirmwareNumber(link) : std::nullopt;
            if (firmware)
                out << "firmware number: " << *firmware << '\n';
            else if (capsRead)
                out << "firmware number: read failed\n";
            // Disconnect is tried even when a read failed, so the scale is let go either way.
            const bool disconnected = link.Disconnect(*scaleNo);
            out << "disconnect: " << (disconnected ? "ok" : "failed") << '\n';
            allDone = capsRead && firmware && disconnected;
        }
        link.OpenLink(false, address, TPBusComm::DefaultUdpPort);
    } catch (const LinkError& error) {
        err << "tessra-cli ping: " << error.message() << '\n';
        return ExitCode::Failed;
    }
    return allDone ? ExitCode::Done : ExitCode::Failed;
}
