#pragma once

#include "link/SerialPortChoices.h"

#include <QList>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

class TPBusComm;

// Finds the serial port a scale is attached to: the ports given in turn (COM1 to COM4, then the
// system's other serial ports such as USB adapters), each opened with a link of the detector's
// own and tried with a connect (the speed search over the five speeds), until a scale
// acknowledges. A port whose device does not exist is reported as not present without a try; one
// that exists but cannot be opened (in use, no permission) with the reason.
//
// The search runs on a thread of its own, since each port may wait for up to ten replies; the
// signals reach receivers on other threads queued. stop() ends a search at once, from any thread.
class PortDetector : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Found, NoAnswer, NotPresent, CannotOpen };
    Q_ENUM(Outcome)

    explicit PortDetector(QObject* parent = nullptr);
    // Stops a search in progress and waits for its thread.
    ~PortDetector() override;

    // The ports a search tries: COM1..COM4 and the system's others (systemPorts as
    // SerialPortChoices::systemPorts()), without "None".
    static QList<SerialPortChoice> portsToTry(const IniFile* settings, const QStringList& systemPorts);

    // Starts a search over ports with the scale number, the reply time-out and the speed index the
    // scale is to use after the connect; false when a search is running.
    bool start(const QList<SerialPortChoice>& ports, qint32 scaleNo, int retryInterval, int baudRate);
    void stop();
    bool isRunning() const;

signals:
    // port: the SerialPortChoice number (1..4 for COM1..COM4).
    void portTesting(int port);
    // detail: why a port could not be opened.
    void portResult(int port, PortDetector::Outcome outcome, const QString& detail);
    // The port where a scale answered, 0 when none did or the search was stopped.
    void finished(int port);

private:
    void run(const QList<SerialPortChoice>& ports, qint32 scaleNo, int retryInterval, int baudRate);
    Outcome tryPort(const SerialPortChoice& port, qint32 scaleNo, int retryInterval, int baudRate, QString* detail);

    std::unique_ptr<QThread> FThread;
    std::atomic<bool> FStop { false };
    std::mutex FLinkMutex;
    TPBusComm* FLink = nullptr; // the link of the port being tried, owned by the search thread
};
