#pragma once

#include "FrameAssembler.h"

#include <QObject>
#include <QSerialPort>

class SimulatedScale;

// A simulated scale's serial side: frames in, an acknowledgement or refusal byte or a data
// frame out. The line is 8N1; on a pty the speed the PC sets does not reach this end.
class SerialFrontEnd : public QObject
{
    Q_OBJECT
public:
    explicit SerialFrontEnd(SimulatedScale& scale, QObject* parent = nullptr);

    bool open(const QString& device, QString* error);

private:
    void readPending();
    void send(const QByteArray& bytes);

    SimulatedScale& FScale;
    QSerialPort FPort;
    FrameAssembler FAssembler;
};
