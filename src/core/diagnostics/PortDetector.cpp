/*
 * Runs the serial-port scale search on a worker thread. start() copies the port list into a
 * QThread that calls run(); run() tries each port through tryPort() and emits portTesting,
 * portResult and finished. tryPort() publishes its local link in FLink under FLinkMutex, so that
 * stop(), from any thread, can set FStop and abort a pending connect. The thread object is kept
 * until the next start() or the destructor, and each of them waits for it first.
 */
#include "PortDetector.h"

#include "link/LinkError.h"
#include "link/TPBusComm.h"

#include <QFileInfo>

PortDetector::PortDetector(QObject* parent)
    : QObject(parent)
{
}

PortDetector::~PortDetector()
{
    // The thread is stopped and waited for so that run() no longer touches this object once it is
    // destroyed.
    stop();
    if (FThread)
        FThread->wait();
}

QList<SerialPortChoice> PortDetector::portsToTry(const IniFile* settings, const QStringList& systemPorts)
{
    QList<SerialPortChoice> ports = SerialPortChoices::list(settings, systemPorts);
    // Number 0 is the "None" choice.
    ports.removeIf([](const SerialPortChoice& port) { return port.Number == 0; });
    return ports;
}

bool PortDetector::isRunning() const
{
    return FThread && FThread->isRunning();
}

bool PortDetector::start(const QList<SerialPortChoice>& ports, qint32 scaleNo, int retryInterval, int baudRate)
{
    if (isRunning())
        return false;
    // Makes sure a previous, already stopping thread has fully ended before reset destroys its
    // QThread.
    if (FThread)
        FThread->wait();
    // Cleared before the new thread starts, otherwise an earlier stop() would end the new search
    // at once.
    FStop.store(false);
    // The lambda captures copies of the list and values, so the caller's list may change or go
    // away.
    FThread.reset(QThread::create([this, ports, scaleNo, retryInterval, baudRate] { run(ports, scaleNo, retryInterval, baudRate); }));
    FThread->start();
    return true;
}

void PortDetector::stop()
{
    FStop.store(true);
    // Locking keeps tryPort from clearing FLink and destroying the link between the check and
    // Abort.
    std::lock_guard lock(FLinkMutex);
    if (FLink)
        FLink->Abort();
}

void PortDetector::run(const QList<SerialPortChoice>& ports, qint32 scaleNo, int retryInterval, int baudRate)
{
    int found = 0;
    for (const SerialPortChoice& port : ports) {
        if (FStop.load())
            break;
        emit portTesting(port.Number);
        QString detail;
        const Outcome outcome = tryPort(port, scaleNo, retryInterval, baudRate, &detail);
        // A stop during the try suppresses that port's result. finished then reports 0, even if
        // the port answered.
        if (FStop.load())
            break;
        emit portResult(port.Number, outcome, detail);
        if (outcome == Outcome::Found) {
            found = port.Number;
            break;
        }
    }
    // Emitted exactly once per run.
    emit finished(found);
}

PortDetector::Outcome PortDetector::tryPort(const SerialPortChoice& port, qint32 scaleNo, int retryInterval, int baudRate,
                                            QString* detail)
{
#ifdef Q_OS_UNIX
    // A device file that is not there: no adapter plugged in, or a COM port the machine lacks.
    if (port.Device.isEmpty() || !QFileInfo::exists(port.Device))
        return Outcome::NotPresent;
#endif
    TPBusComm link;
    {
        std::lock_guard lock(FLinkMutex);
        // Published before the link is opened, so a stop from now on can abort it.
        FLink = &link;
    }
    Outcome outcome = Outcome::NoAnswer;
    try {
        link.setMode(TPBusComm::tmCOM);
        link.setBroadCast(false);
        link.setCommName(port.Device);
        link.setRetryInterval(retryInterval);
        // Clamped to the speed indices 0..4.
        link.SetBaudRate(static_cast<TPBusComm::TBaudRate>(qBound(0, baudRate, 4)));
        link.OpenLink(true, QByteArray(), TPBusComm::DefaultUdpPort);
        // Opening clears an earlier stop request of the link; a stop asked for meanwhile is
        // in FStop, and one asked for from now on reaches the connect through Abort.
        if (!FStop.load() && link.Connect(scaleNo))
            outcome = Outcome::Found;
        // The link is closed after the connect whether or not a scale answered.
        link.OpenLink(false, QByteArray(), TPBusComm::DefaultUdpPort);
    } catch (const LinkError& error) {
        // An exception from the closing after a successful connect keeps Found.
        if (outcome != Outcome::Found) {
            outcome = Outcome::CannotOpen;
            *detail = error.message();
        }
    }
    // Cleared under the lock before link goes out of scope, so stop() never reaches a destroyed
    // link.
    std::lock_guard lock(FLinkMutex);
    FLink = nullptr;
    return outcome;
}
