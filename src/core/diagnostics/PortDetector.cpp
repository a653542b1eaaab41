#include "PortDetector.h"

#include "link/LinkError.h"
#include "link/TPBusComm.h"

PortDetector::PortDetector(QObject* parent)
    : QObject(parent)
{
}

PortDetector::~PortDetector()
{
    stop();
    if (FThread)
        FThread->wait();
}

bool PortDetector::isRunning() const
{
    return FThread && FThread->isRunning();
}

bool PortDetector::start(qint32 scaleNo, int retryInterval, int baudRate)
{
    if (isRunning())
        return false;
    if (FThread)
        FThread->wait();
    FStop.store(false);
    FThread.reset(QThread::create([this, scaleNo, retryInterval, baudRate] { run(scaleNo, retryInterval, baudRate); }));
    FThread->start();
    return true;
}

void PortDetector::stop()
{
    FStop.store(true);
    std::lock_guard lock(FLinkMutex);
    if (FLink)
        FLink->Abort();
}

void PortDetector::run(qint32 scaleNo, int retryInterval, int baudRate)
{
    int found = 0;
    for (int port = FirstPort; port <= LastPort && !FStop.load(); ++port) {
        emit portTesting(port);
        const bool answered = tryPort(port, scaleNo, retryInterval, baudRate);
        if (FStop.load())
            break;
        emit portResult(port, answered);
        if (answered) {
            found = port;
            break;
        }
    }
    emit finished(found);
}

bool PortDetector::tryPort(int port, qint32 scaleNo, int retryInterval, int baudRate)
{
    TPBusComm link;
    {
        std::lock_guard lock(FLinkMutex);
        FLink = &link;
    }
    bool answered = false;
    try {
        link.setMode(TPBusComm::tmCOM);
        link.setBroadCast(false);
        link.setCommName(QStringLiteral("COM%1").arg(port));
        link.setRetryInterval(retryInterval);
        link.SetBaudRate(static_cast<TPBusComm::TBaudRate>(qBound(0, baudRate, 4)));
        link.OpenLink(true, QByteArray(), TPBusComm::DefaultUdpPort);
        // Opening clears an earlier stop request of the link; a stop asked for meanwhile is
        // in FStop, and one asked for from now on reaches the connect through Abort.
        if (!FStop.load())
            answered = link.Connect(scaleNo);
        link.OpenLink(false, QByteArray(), TPBusComm::DefaultUdpPort);
    } catch (const LinkError&) {
        answered = false;
    }
    std::lock_guard lock(FLinkMutex);
    FLink = nullptr;
    return answered;
}
