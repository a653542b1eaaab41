#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <functional>

class EchoProbe;
class QHostInfo;

// The online indicator of the main window's status bar: once a second the next scale list row
// in turn (1..98, then 1 again) is looked at; an address with a "." is resolved and sent one
// ICMP echo, and the text becomes the address followed by " online" or " offline" (also for a
// text that does not resolve). Rows without a "." use up their second without a text.
// Nothing blocks the user-interface thread: the lookup and the echo report back by signals.
// While one address is being checked, ticks wait (the row does not advance).
class OnlineIndicator : public QObject
{
    Q_OBJECT
public:
    static constexpr int Interval = 1000;
    // An echo that has not come back within this is not counted, so the answer is in before the
    // next tick.
    static constexpr int EchoTimeoutMs = 900;
    // The address of a scale list row 1..98 (ScaleRow::address of the current grid).
    using AddressOfRow = std::function<QByteArray(int row)>;

    // probe: the echo to use, by default the system's (IcmpEchoProbe); owned by the indicator.
    explicit OnlineIndicator(AddressOfRow addressOfRow, EchoProbe* probe = nullptr, QObject* parent = nullptr);
    ~OnlineIndicator() override;

    void start();
    void stop();
    bool isActive() const { return FTimer.isActive(); }
    int nextRow() const { return FNextRow; }
    bool checking() const { return FChecking; }

    // One tick of the timer.
    void Tick();

signals:
    void statusText(const QString& text);

private:
    void lookedUp(const QHostInfo& info);
    void echoed(const QHostAddress& address, bool replied);
    void report(bool online);

    AddressOfRow FAddressOfRow;
    EchoProbe* FProbe;
    QTimer FTimer;
    int FNextRow = 1;
    bool FChecking = false;
    int FLookupId = -1;
    QByteArray FAddress;
};
