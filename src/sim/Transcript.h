#pragma once

#include <QFile>
#include <QString>

// The record of what reached a simulated scale: one line per accepted packet,
// "CC AAAAA HEX512" (command as two lower-case hex digits, the address as five decimal digits,
// the 256 data bytes as lower-case hex), each line flushed as it is written.
class Transcript
{
public:
    // Starts the file anew; false with a reason when it cannot be written.
    bool open(const QString& path, QString* error);
    void write(const QByteArray& packet);
    static QByteArray line(const QByteArray& packet);

private:
    QFile FFile;
};
