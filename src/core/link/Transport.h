#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// Moves bytes between the link and a scale. Every wait is bounded and asks `stopped` every few
// milliseconds, so a stop from another thread ends it at once; no wait spins the CPU.
// Errors of the operating system's layer are raised as LinkError.
class Transport
{
public:
    enum class WaitResult { Received, TimedOut, Stopped };
    using StopCheck = std::function<bool()>;

    // How often a wait looks at the stop check.
    static constexpr int PollSliceMs = 5;

    virtual ~Transport() = default;

    // Drops whatever arrived before the next request, so a late reply to an earlier packet is
    // never taken for the reply to the next one.
    virtual void discardPending() = 0;
    virtual void send(QByteArrayView bytes) = 0;
    // Returns once the bytes sent last have left the PC (false when stopped first).
    virtual bool waitSent(const StopCheck& stopped) = 0;
    // Waits up to timeoutMs for the next chunk (a datagram, or the bytes a serial line has).
    virtual WaitResult receive(QByteArray& chunk, int timeoutMs, const StopCheck& stopped) = 0;
    virtual void close() = 0;
};

// Datagrams to one destination, the UDP side of the link. Only the destination's datagrams are
// received: one from any other address or port is passed over (and told to the ignored-datagram
// handler), and the wait goes on for what is left of its time.
class DatagramLink : public Transport
{
public:
    using IgnoredHandler = std::function<void(const QString& sender, qsizetype size)>;

    // Raises LinkError for a host text that is not an IP address.
    virtual void setDestination(const QByteArray& host, quint16 port) = 0;
    void setIgnoredHandler(IgnoredHandler handler) { FOnIgnored = std::move(handler); }

protected:
    void ignored(const QString& sender, qsizetype size) const
    {
        if (FOnIgnored)
            FOnIgnored(sender, size);
    }

private:
    IgnoredHandler FOnIgnored;
};

// A serial line: a Transport that is opened by device name and runs at a chosen speed.
class SerialLine : public Transport
{
public:
    virtual void open(const QString& device) = 0;
    virtual bool isOpen() const = 0;
    virtual void setSpeed(int bitsPerSecond) = 0;
    virtual int speed() const = 0;
};
