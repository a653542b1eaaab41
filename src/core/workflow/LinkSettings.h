#pragma once

#include <QByteArray>
#include <QString>

class IniFile;
class TPBusComm;

// The link settings every run starts from, read from SYSTEM.CFG when the run starts so that the
// communication settings dialog takes effect at once: [Comm] Port (the serial port number,
// "COM" followed by it, and the device "COMn Device" names for it), BaudRate (index 0..4 into
// the speed table),
// Retry delay (reply time-out), Broadcast delay, Mode and [Profile] Serial No (which give the
// default host). A speed or delay outside its range (SettingRanges) takes its default.
struct LinkSettings {
    static constexpr int DefaultRetryCount = 6;

    int Port = 2;
    int BaudRate = 0;
    int RetryDelay = 800;
    int BroadcastDelay = 50;
    int CommMode = 0; // 0 RS-232, 1 TCP/IP
    qint32 SerialNo = 1234;
    QString SerialDevice; // the device of the port; empty: the default one for its name

    static LinkSettings read(const IniFile* settings);

    QString commName() const { return QStringLiteral("COM%1").arg(Port); }
    // The scale address text of [Profile] Serial No in the dialog's mode.
    QByteArray defaultHost() const;

    // Broadcast off, the port name and speed, the retry interval and count, the broadcast
    // interval: the state every run begins with, whatever the run before changed.
    void applyTo(TPBusComm& link) const;
};
