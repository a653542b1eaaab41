#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The 7-bit-safe frame that carries a packet on a serial line:
//   0x03, packet bytes 0..258 in 37 groups of 7 (the 7 bytes with bit 7 cleared, then one byte
//   whose bit k is bit 7 of the k-th byte), checksum low and high byte with bit 7 cleared, a byte
//   holding their two bit 7s, 0x04, 0xFF.
// Bytes 1..299 all have bit 7 set, so only the markers can be 0x03 or 0x04.
namespace SerialFrame {

constexpr int Size = 302;
constexpr char Start = 0x03;
constexpr char End = 0x04;
// A reply counts as complete once this many bytes are in (the trailing 0xFF may come later).
constexpr int CompleteSize = 301;
// The receive buffer: bytes beyond it are dropped.
constexpr int BufferSize = 312;

// Frames a 261-byte packet; its checksum bytes (259, 260) are carried as they are.
QByteArray encode(QByteArrayView packet);

struct Decoded {
    QByteArray packet; // 261 bytes
    bool checksumOk = false;
};

// Reverses encode for the bytes received; missing bytes read as zero.
Decoded decode(QByteArrayView frame);

} // namespace SerialFrame
