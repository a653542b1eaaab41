/*
 * Records packets as text lines in a file that open truncates. line formats the command, the
 * address and the data bytes, and write appends and flushes one line per packet, doing nothing
 * until open has succeeded.
 */
#include "Transcript.h"

#include "link/ScalePacket.h"

bool Transcript::open(const QString& path, QString* error)
{
    FFile.setFileName(path);
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("transcript %1: %2").arg(path, FFile.errorString());
        return false;
    }
    return true;
}

QByteArray Transcript::line(const QByteArray& packet)
{
    return QByteArray::number(ScalePacket::command(packet), 16).rightJustified(2, '0') + ' '
        + QByteArray::number(ScalePacket::address(packet)).rightJustified(5, '0') + ' '
        + packet.mid(ScalePacket::DataOffset, ScalePacket::DataSize).toHex() + '\n';
}

void Transcript::write(const QByteArray& packet)
{
    if (!FFile.isOpen())
        return;
    FFile.write(line(packet));
    FFile.flush();
}
