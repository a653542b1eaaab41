/*
 * Converts between a 261-byte scale packet and the 302-byte frame used on a serial line. encode
 * spreads packet bytes 0..258 over 37 groups of seven bytes with bit 7 cleared, each group
 * followed by a byte holding those seven bit 7s. It carries the two checksum bytes separately,
 * then sets bit 7 on every byte between the markers. decode reverses this bit by bit and rechecks
 * the packet checksum. Neither keeps state, and byteAt lets both accept short input by reading
 * absent bytes as zero.
 */
#include "SerialFrame.h"

#include "ScalePacket.h"

namespace SerialFrame {

namespace {

// 37 groups of 7 cover exactly the 259 bytes before the checksum and fill frame bytes 1..296, so
// the checksum fields start at 297.
constexpr int GroupCount = 37;
constexpr int ChecksumLow = 297;
constexpr int ChecksumHigh = 298;
constexpr int ChecksumBits = 299;

// Lets a short packet or a truncated received frame be read as zeros instead of indexing past its
// end.
quint8 byteAt(QByteArrayView bytes, int index)
{
    return index < bytes.size() ? static_cast<quint8>(bytes.at(index)) : 0;
}

} // namespace

QByteArray encode(QByteArrayView packet)
{
    QByteArray frame(Size, '\0');
    auto* out = reinterpret_cast<quint8*>(frame.data());
    out[0] = Start;
    // Example: packet byte 10 is group 1, position 3, so it lands in frame byte 1 + 8 + 3 = 12,
    // and its bit 7 goes into bit 3 of frame byte 16.
    for (int g = 0; g < GroupCount; ++g) {
        quint8 highBits = 0;
        for (int k = 0; k < 7; ++k) {
            const quint8 byte = byteAt(packet, 7 * g + k);
            out[1 + 8 * g + k] = byte & 0x7F;
            if (byte & 0x80)
                highBits |= static_cast<quint8>(1 << k);
        }
        out[8 + 8 * g] = highBits;
    }
    const quint8 low = byteAt(packet, ScalePacket::ChecksumOffset);
    const quint8 high = byteAt(packet, ScalePacket::ChecksumOffset + 1);
    out[ChecksumLow] = low & 0x7F;
    out[ChecksumHigh] = high & 0x7F;
    // Bit 7 of the low byte goes to bit 0 and bit 7 of the high byte to bit 1.
    out[ChecksumBits] = static_cast<quint8>((low >> 7) | ((high >> 7) << 1));
    // Bit 7 is set on the data, high-bit and checksum bytes so none can equal a marker; decode
    // masks it off with 0x7F and only tests bits 0..6 of the high-bit bytes.
    for (int i = 1; i <= ChecksumBits; ++i)
        out[i] |= 0x80;
    out[300] = End;
    out[301] = 0xFF;
    return frame;
}

Decoded decode(QByteArrayView frame)
{
    Decoded result;
    result.packet = QByteArray(ScalePacket::Size, '\0');
    auto* packet = reinterpret_cast<quint8*>(result.packet.data());
    for (int j = 0; j < ScalePacket::ChecksumOffset; ++j) {
        const int group = j / 7;
        const int bit = j % 7;
        quint8 byte = byteAt(frame, 1 + 8 * group + bit) & 0x7F;
        if (byteAt(frame, 8 + 8 * group) & (1 << bit))
            byte |= 0x80;
        packet[j] = byte;
    }
    const quint8 bits = byteAt(frame, ChecksumBits);
    // (bits & 0x01) << 7 and (bits & 0x02) << 6 both move the saved flag back to bit 7.
    packet[ScalePacket::ChecksumOffset] = static_cast<quint8>((byteAt(frame, ChecksumLow) & 0x7F) | ((bits & 0x01) << 7));
    packet[ScalePacket::ChecksumOffset + 1] = static_cast<quint8>((byteAt(frame, ChecksumHigh) & 0x7F) | ((bits & 0x02) << 6));
    // packet keeps the decoded bytes even when the checksum fails, so a caller can still look at
    // them.
    result.checksumOk = ScalePacket::checksumMatches(packet);
    return result;
}

} // namespace SerialFrame
