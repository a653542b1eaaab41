#pragma once

#include "EchoProbe.h"

#include <optional>

class QProcess;
class QSocketNotifier;
class QTimer;

// The echo of the system: an unprivileged ICMP socket where the system allows one, else a raw
// ICMP socket (a privileged process), else the system's ping program, else none (every probe
// ends not replied). The request carries no payload.
class IcmpEchoProbe final : public EchoProbe
{
    Q_OBJECT
public:
    enum class Method { None, DatagramSocket, RawSocket, PingProgram };

    explicit IcmpEchoProbe(QObject* parent = nullptr);
    ~IcmpEchoProbe() override;

    Method method() const { return FMethod; }
    void probe(const QHostAddress& address, int timeoutMs) override;

private:
    void readReplies();
    void finish(bool replied);
    bool sendRequest();
    void startPingProgram(int timeoutMs);

    Method FMethod = Method::None;
    int FSocket = -1;
    QSocketNotifier* FNotifier = nullptr;
    QTimer* FTimeout = nullptr;
    QProcess* FPing = nullptr;
    quint16 FIdentifier = 0;
    quint16 FSequence = 0;
    quint32 FGeneration = 0;
    std::optional<QHostAddress> FPending;
};
