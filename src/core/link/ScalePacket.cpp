#include "ScalePacket.h"

#include <cstring>

namespace ScalePacket {

quint16 checksum(const quint8* packet)
{
    // Eight bytes at a time, in four 16-bit lanes that each take two bytes per step: after the
    // 32 whole words of a packet a lane holds at most 32 × 510 and all four at most 65280, so
    // no lane overflows into the next and the multiplication folds them into the top 16 bits.
    constexpr quint64 EvenBytes = 0x00FF00FF00FF00FFull;
    constexpr int Words = ChecksumOffset / 8;
    static_assert(Words * 510 * 4 < 65536);
    quint64 lanes = 0;
    for (int w = 0; w < Words; ++w) {
        quint64 word;
        std::memcpy(&word, packet + 8 * w, sizeof word);
        lanes += (word & EvenBytes) + ((word >> 8) & EvenBytes);
    }
    quint32 sum = static_cast<quint32>((lanes * 0x0001000100010001ull) >> 48);
    for (int i = 8 * Words; i < ChecksumOffset; ++i)
        sum += packet[i];
    return static_cast<quint16>(sum);
}

void seal(quint8* packet)
{
    const quint16 sum = checksum(packet);
    packet[ChecksumOffset] = static_cast<quint8>(sum & 0xFF);
    packet[ChecksumOffset + 1] = static_cast<quint8>(sum >> 8);
}

bool checksumMatches(const quint8* packet)
{
    const quint16 sum = checksum(packet);
    return packet[ChecksumOffset] == (sum & 0xFF) && packet[ChecksumOffset + 1] == (sum >> 8);
}

QByteArray build(quint8 command, quint16 address, QByteArrayView data)
{
    QByteArray packet(Size, '\0');
    auto* bytes = reinterpret_cast<quint8*>(packet.data());
    bytes[0] = command;
    bytes[1] = static_cast<quint8>(address & 0xFF);
    bytes[2] = static_cast<quint8>(address >> 8);
    // An empty view may have no data pointer at all, which memcpy must not be given.
    if (!data.isEmpty())
        std::memcpy(bytes + DataOffset, data.data(), static_cast<size_t>(qMin<qsizetype>(data.size(), DataSize)));
    seal(bytes);
    return packet;
}

} // namespace ScalePacket

QByteArray IntToBcd(qint32 value, int digits)
{
    QByteArray bytes;
    qint32 v = value;
    for (int k = 0; k < digits / 2; ++k) {
        const int byte = ((v / 10) % 10) * 16 + v % 10;
        bytes.append(static_cast<char>(byte & 0xFF));
        v /= 100;
    }
    return bytes;
}

quint8 ByteToBcd(quint32 value)
{
    return static_cast<quint8>(((value / 10) % 10) * 16 + value % 10);
}
