/*
 * Builds a scale's message block. The text is copied from offset 7 with each CR LF turned into
 * 0xFF 0xFF, and the offset where each following line starts goes into the first seven bytes. When
 * a mapping is given, double-byte characters are swapped for scale codes during the same pass.
 */
#include "MessageBlock.h"

namespace MessageBlock {

namespace {

bool isLead(QByteArrayView text, qsizetype i)
{
    // A byte above 128 in the last position is not treated as a lead byte and is copied as it is.
    return static_cast<unsigned char>(text[i]) > 128 && i + 1 < text.size();
}

} // namespace

QByteArray layout(QByteArrayView text, const PluSlot::CodeFor& codeFor)
{
    QByteArray block(Size, '\0');
    if (text.isEmpty()) {
        block[0] = char(0xFF);
        return block;
    }
    int at = TextOffset;
    int line = 0;
    // put drops anything past the block end, so a line break or a code pair can be cut after its
    // first byte at byte 255.
    auto put = [&](char c) {
        if (at < Size)
            block[at++] = c;
    };
    for (qsizetype i = 0; i < text.size() && at < Size; ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            put(char(0xFF));
            put(char(0xFF));
            // Offsets are single bytes. A line starting at 256 or later gets no offset, and
            // neither does any line after the eighth.
            if (line < LineOffsets && at < Size)
                block[line] = static_cast<char>(at);
            ++line;
            ++i;
        } else if (codeFor && isLead(text, i)) {
            const quint16 code = codeFor(static_cast<quint16>(static_cast<unsigned char>(text[i]) * 256
                                                              + static_cast<unsigned char>(text[i + 1])));
            put(static_cast<char>(code >> 8));
            put(static_cast<char>(code & 0xFF));
            ++i;
        } else {
            put(text[i]);
        }
    }
    return block;
}

QByteArray toScaleCodes(QByteArrayView text, const PluSlot::CodeFor& codeFor)
{
    QByteArray out = text.toByteArray();
    if (codeFor)
        PluSlot::encodeDoubleBytes(out.data(), out.size(), 128, codeFor);
    return out;
}

} // namespace MessageBlock
