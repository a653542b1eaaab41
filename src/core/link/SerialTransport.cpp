/*
 * Wraps a QSerialPort that is created on open and destroyed on close, while FSpeed survives both,
 * so a speed can be set before open. send writes the bytes and records when and how long the line
 * takes to carry them. waitSent first drains the driver's queue, then sleeps out the rest of that
 * line time. receive polls in PollSliceMs slices so a stop request is seen within one slice. Port
 * failures are thrown as LinkError, while time-outs and stops come back as return values.
 */
#include "SerialTransport.h"

#include "LinkError.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QThread>

SerialTransport::SerialTransport() = default;

SerialTransport::~SerialTransport()
{
    close();
}

void SerialTransport::open(const QString& device)
{
    // Reopening drops any earlier port first.
    close();
    FPort = std::make_unique<QSerialPort>();
    FPort->setPortName(device);
    if (!FPort->open(QIODevice::ReadWrite)) {
        const QString reason = FPort->errorString();
        // Dropping the failed port keeps isOpen() false.
        FPort.reset();
        throw LinkError(QStringLiteral("serial port %1: %2").arg(device, reason));
    }
    FPort->setDataBits(QSerialPort::Data8);
    FPort->setParity(QSerialPort::NoParity);
    FPort->setStopBits(QSerialPort::OneStop);
    FPort->setFlowControl(QSerialPort::NoFlowControl);
    // The stored speed applies to every opening, including one set while closed.
    FPort->setBaudRate(FSpeed);
    // Lines without modem control (a pty, some USB adapters) refuse DTR and RTS; the data still flows.
    FPort->setDataTerminalReady(false);
    FPort->setRequestToSend(true);
    FPort->clearError();
    // Discards whatever the line held before this opening.
    FPort->clear();
}

bool SerialTransport::isOpen() const
{
    return FPort && FPort->isOpen();
}

void SerialTransport::setSpeed(int bitsPerSecond)
{
    FSpeed = bitsPerSecond;
    // The speed is stored even when the port is closed or refuses it, so the next open uses it.
    if (isOpen() && !FPort->setBaudRate(bitsPerSecond))
        throw LinkError(QStringLiteral("serial port %1: cannot set %2 baud: %3")
                            .arg(FPort->portName()).arg(bitsPerSecond).arg(FPort->errorString()));
}

void SerialTransport::discardPending()
{
    if (!isOpen())
        return;
    // Both reads what Qt has buffered and clears the driver's input, so an earlier reply cannot
    // start the next one.
    FPort->readAll();
    FPort->clear(QSerialPort::Input);
}

void SerialTransport::send(QByteArrayView bytes)
{
    if (!isOpen())
        throw LinkError(QStringLiteral("the serial port is not open"));
    if (FPort->write(bytes.data(), bytes.size()) != bytes.size())
        throw LinkError(QStringLiteral("serial port %1: %2").arg(FPort->portName(), FPort->errorString()));
    FSentAt.start();
    // 10 bits a byte: start bit, 8 data bits, stop bit.
    FLineTimeMs = (bytes.size() * 10 * 1000 + FSpeed - 1) / qMax(1, FSpeed);
}

bool SerialTransport::waitSent(const StopCheck& stopped)
{
    if (!isOpen())
        return !stopped();
    while (FPort->bytesToWrite() > 0) {
        if (stopped())
            return false;
        // A slice that only timed out keeps the loop going; only a real port error throws.
        if (!FPort->waitForBytesWritten(PollSliceMs) && FPort->error() != QSerialPort::NoError
            && FPort->error() != QSerialPort::TimeoutError)
            throw LinkError(QStringLiteral("serial port %1: %2").arg(FPort->portName(), FPort->errorString()));
    }
    // FSentAt is invalid when nothing was sent since the last close, so there is nothing to wait
    // out.
    while (FSentAt.isValid() && FSentAt.elapsed() < FLineTimeMs) {
        if (stopped())
            return false;
        // Sleeps no longer than the line time still left, so it ends close to the computed moment.
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(PollSliceMs, FLineTimeMs - FSentAt.elapsed())));
    }
    return !stopped();
}

Transport::WaitResult SerialTransport::receive(QByteArray& chunk, int timeoutMs, const StopCheck& stopped)
{
    QDeadlineTimer deadline(qMax(0, timeoutMs));
    for (;;) {
        if (stopped())
            return WaitResult::Stopped;
        // With no port open it does not fail: it waits out the time-out in slices and reports
        // TimedOut.
        if (!isOpen()) {
            const qint64 left = deadline.remainingTime();
            if (left <= 0)
                return WaitResult::TimedOut;
            QThread::msleep(static_cast<unsigned long>(qMin<qint64>(left, PollSliceMs)));
            continue;
        }
        if (FPort->bytesAvailable() > 0) {
            // Takes everything buffered, which may be part of a frame; the caller assembles the
            // chunks.
            chunk = FPort->readAll();
            return WaitResult::Received;
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return WaitResult::TimedOut;
        // When waitForReadyRead returns early without data, the rest of the slice is slept so the
        // loop does not spin.
        QDeadlineTimer slice(qMin<qint64>(left, PollSliceMs));
        if (!FPort->waitForReadyRead(static_cast<int>(qMin<qint64>(left, PollSliceMs))) && FPort->bytesAvailable() == 0
            && slice.remainingTime() > 0)
            QThread::msleep(static_cast<unsigned long>(slice.remainingTime()));
    }
}

void SerialTransport::close()
{
    if (FPort) {
        FPort->close();
        FPort.reset();
    }
    // Keeps waitSent after a reopening from waiting for bytes sent on the old port.
    FSentAt.invalidate();
}
