#pragma once

#include "FrameAssembler.h"

#include <QObject>
#include <QSerialPort>

class ScaleBus;

// The serial side of the simulated scales on one line: frames in, to every scale of the bus;
// an acknowledgement or refusal byte or a data frame out for each reply. The line is 8N1; on a pty the speed the PC sets does not reach this end.
class SerialFrontEnd : public QObject
{
    Q_OBJECT
public:
    explicit SerialFrontEnd(ScaleBus& bus, QObject* parent = nullptr);

    bool open(const QString& device, QString* error);

private:
    void readPending();
    void send(const QByteArray& bytes);

    ScaleBus& FBus;
    QSerialPort FPort;
    FrameAssembler FAssembler;
};
