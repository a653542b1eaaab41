/*
 * Joins one serial line to the scale bus. Incoming bytes are cut into frames by the assembler,
 * each decoded packet goes to ScaleBus::process, and every outcome is written back, framed unless
 * it is a single byte, either at once or after its delay. open() must succeed before anything is
 * read.
 */
#include "SerialFrontEnd.h"

#include "ScaleBus.h"

#include "link/SerialFrame.h"

#include <QTimer>

SerialFrontEnd::SerialFrontEnd(ScaleBus& bus, QObject* parent) : QObject(parent), FBus(bus)
{
    connect(&FPort, &QSerialPort::readyRead, this, &SerialFrontEnd::readPending);
}

bool SerialFrontEnd::open(const QString& device, QString* error)
{
    FPort.setPortName(device);
    if (!FPort.open(QIODevice::ReadWrite)) {
        *error = QStringLiteral("serial %1: %2").arg(device, FPort.errorString());
        return false;
    }
    // The line settings are applied after a successful open: 9600 baud, 8N1, no flow control.
    FPort.setBaudRate(9600);
    FPort.setDataBits(QSerialPort::Data8);
    FPort.setParity(QSerialPort::NoParity);
    FPort.setStopBits(QSerialPort::OneStop);
    FPort.setFlowControl(QSerialPort::NoFlowControl);
    FPort.clearError();
    return true;
}

void SerialFrontEnd::readPending()
{
    const QList<QByteArray> frames = FAssembler.feed(FPort.readAll());
    for (const QByteArray& frame : frames) {
        for (const SimulatedScale::Outcome& outcome : FBus.process(SerialFrame::decode(frame).packet)) {
            const QByteArray bytes = outcome.bytes.size() == 1 ? outcome.bytes : SerialFrame::encode(outcome.bytes);
            // The timer's lambda holds its own copy of the bytes and is tied to this object, so it
            // does not fire once the front end is gone.
            if (outcome.delayMs > 0)
                QTimer::singleShot(outcome.delayMs, this, [this, bytes] { send(bytes); });
            else
                send(bytes);
        }
    }
}

void SerialFrontEnd::send(const QByteArray& bytes)
{
    FPort.write(bytes);
    FPort.flush();
}
