#pragma once

#include "Transport.h"

#include <QElapsedTimer>

#include <memory>

class QSerialPort;

// A serial port (QSerialPort) set up as the scales expect: 8 data bits, no parity, 1 stop bit,
// no flow control, DTR off, RTS on. The port is created on open, on the thread that uses it.
//
// waitSent() returns when the bytes have left the line, not merely the PC's buffer: after the
// driver has taken them it waits out their transmission time at the current speed, so a reply
// time-out counts from the end of transmission (a 302-byte frame takes 315 ms at 9600 baud).
class SerialTransport final : public SerialLine
{
public:
    SerialTransport();
    ~SerialTransport() override;

    void open(const QString& device) override;
    bool isOpen() const override;
    void setSpeed(int bitsPerSecond) override;
    int speed() const override { return FSpeed; }

    void discardPending() override;
    void send(QByteArrayView bytes) override;
    bool waitSent(const StopCheck& stopped) override;
    WaitResult receive(QByteArray& chunk, int timeoutMs, const StopCheck& stopped) override;
    void close() override;

private:
    std::unique_ptr<QSerialPort> FPort;
    int FSpeed = 9600;
    QElapsedTimer FSentAt;
    qint64 FLineTimeMs = 0;
};
