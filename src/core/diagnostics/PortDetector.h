#pragma once

#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

class TPBusComm;

// Finds the serial port a scale is attached to: COM1 to COM4 in turn, each opened with a link
// of the detector's own and tried with a connect (the speed search over the five speeds), until
// a scale acknowledges. A port that cannot be opened counts as no answer.
//
// The search runs on a thread of its own, since each port may wait for up to ten replies; the
// signals reach receivers on other threads queued. stop() ends a search at once, from any thread.
class PortDetector : public QObject
{
    Q_OBJECT
public:
    static constexpr int FirstPort = 1;
    static constexpr int LastPort = 4;

    explicit PortDetector(QObject* parent = nullptr);
    // Stops a search in progress and waits for its thread.
    ~PortDetector() override;

    // Starts a search with the scale number, the reply time-out and the speed index the scale
    // is to use after the connect; false when a search is running.
    bool start(qint32 scaleNo, int retryInterval, int baudRate);
    void stop();
    bool isRunning() const;

signals:
    void portTesting(int port);
    void portResult(int port, bool found);
    // The port where a scale answered, 0 when none did or the search was stopped.
    void finished(int port);

private:
    void run(qint32 scaleNo, int retryInterval, int baudRate);
    bool tryPort(int port, qint32 scaleNo, int retryInterval, int baudRate);

    std::unique_ptr<QThread> FThread;
    std::atomic<bool> FStop { false };
    std::mutex FLinkMutex;
    TPBusComm* FLink = nullptr; // the link of the port being tried, owned by the search thread
};
