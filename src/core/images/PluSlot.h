#pragma once

#include "TPlu.h"

#include <functional>

struct ImageSettings;
struct ImageTarget;

// The 64-byte slot of one PLU in the scale's PLU memory (four slots to a 256-byte block).
namespace PluSlot {

constexpr int Size = 64;
constexpr int NameAreaSize = 36;

// Replaces a double-byte character (first byte × 256 + second byte) by its scale code.
using CodeFor = std::function<quint16(quint16)>;

// Writes the slot into out (64 bytes). codeFor is used for the double-byte characters of the
// name under the Chinese language code; an empty function keeps them as they are.
void write(char* out, const TPlu& plu, const ImageSettings& settings, const ImageTarget& target, const CodeFor& codeFor);

// Replaces every double-byte character (lead byte above threshold) of text in place by its code,
// high byte first. A lead byte in the last position has no partner and stays.
void encodeDoubleBytes(char* text, qsizetype size, int leadAbove, const CodeFor& codeFor);

// The package byte: package type bits plus tolerance, low byte.
quint8 packageByte(qint32 packageType, qint32 tolerance);

} // namespace PluSlot
