#pragma once

#include "PluSlot.h"

#include <QByteArray>
#include <QByteArrayView>

// The 256-byte block in which a scale keeps one message: the start offsets of lines 2 to 8 in
// bytes 0 to 6, then the text with every CR LF stored as 0xFF 0xFF.
namespace MessageBlock {

constexpr int Size = 256;
constexpr int TextOffset = 7;
constexpr int LineOffsets = 7;

// The block of a message text. codeFor, when set, replaces every double-byte character (lead
// byte 129 or above) by its scale code while the text is laid out, so a code byte is never taken
// for a line break. An empty text gives 0xFF in byte 0 and zeros elsewhere; text beyond the
// block is cut.
QByteArray layout(QByteArrayView text, const PluSlot::CodeFor& codeFor);

// The text with its double-byte characters replaced by scale codes (no line-break handling).
QByteArray toScaleCodes(QByteArrayView text, const PluSlot::CodeFor& codeFor);

} // namespace MessageBlock
