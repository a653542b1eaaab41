#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// The 261-byte packet every exchange with a scale carries, on UDP and (encoded) on a serial line:
// command (1 byte), address (16-bit, little-endian), 256 data bytes, and the 16-bit sum of
// bytes 0..258 (little-endian).
namespace ScalePacket {

constexpr int Size = 261;
constexpr int DataOffset = 3;
constexpr int DataSize = 256;
constexpr int ChecksumOffset = 259;

// Sum of bytes 0..258 modulo 65536.
quint16 checksum(const quint8* packet);
// Writes the checksum of bytes 0..258 into bytes 259..260.
void seal(quint8* packet);
bool checksumMatches(const quint8* packet);

// A sealed packet; data longer than 256 bytes is cut, shorter is padded with zeros.
QByteArray build(quint8 command, quint16 address, QByteArrayView data = {});

inline quint8 command(const QByteArray& packet) { return static_cast<quint8>(packet.at(0)); }
inline quint16 address(const QByteArray& packet)
{
    return static_cast<quint16>(static_cast<quint8>(packet.at(1)) | (static_cast<quint8>(packet.at(2)) << 8));
}

} // namespace ScalePacket

// Packed BCD of a scale number: digits / 2 bytes, least significant pair of digits first.
// Each byte is ((v / 10) % 10) * 16 + v % 10 taken modulo 256, then v /= 100, with C++'s
// truncating division; a negative number (an IP address from 128.0.0.0 on) therefore gives bytes
// that are not valid BCD, and the scales expect exactly those. Digits beyond the last byte are dropped.
QByteArray IntToBcd(qint32 value, int digits = 8);

// One BCD byte of a date or time field: ((n / 10) % 10) * 16 + n % 10, so 2026 gives 0x26.
quint8 ByteToBcd(quint32 value);
