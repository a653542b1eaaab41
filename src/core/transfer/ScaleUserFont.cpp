/*
 * Reads the user font a scale holds through page reads. All IndexBlocks blocks of the user index
 * are read and the two-byte codes are collected up to the end marker. Then the font block holding
 * a partial last glyph run is read. The PLU class chooses between the plain and extended base
 * addresses, and any failed read returns nothing.
 */
#include "ScaleUserFont.h"

#include "link/ScaleCommands.h"
#include "link/TPBusComm.h"

namespace ScaleUserFont {

namespace {

constexpr int BlockSize = 256;

// Reads one memory block of the scale (a page read of bank 0).
std::optional<QByteArray> readBlock(TPBusComm& link, int block)
{
    // The block number goes low byte first in the first two bytes, and the rest of the request is
    // zero.
    QByteArray request(BlockSize, '\0');
    request[0] = static_cast<char>(block & 0xFF);
    request[1] = static_cast<char>((block >> 8) & 0xFF);
    link.setBlockData(request);
    if (!link.ReadBlock(ScaleCommand::ControlCommand, ScaleCommand::ReadPage))
        return std::nullopt;
    return link.blockData().left(BlockSize);
}

} // namespace

std::optional<UserFontOnScale> read(TPBusComm& link, const ScaleCapabilities& scale, const MemoryMap& map)
{
    const bool plain = scale.pluClass == ScaleCapabilities::Plu1024;
    const int indexBase = plain ? map.Index24x24 : map.Index24x24Ext;
    const int fontBase = plain ? map.Font24x24 : map.Font24x24Ext;
    UserFontOnScale font;
    bool ended = false;
    // Every index block is still read after the end is found; ended only stops collecting codes.
    for (int k = 0; k < IndexBlocks; ++k) {
        const std::optional<QByteArray> block = readBlock(link, indexBase + k);
        if (!block)
            return std::nullopt;
        for (int i = 0; !ended && i + 1 < block->size(); i += 2) {
            const auto code = static_cast<quint16>(static_cast<quint8>(block->at(i)) << 8 | static_cast<quint8>(block->at(i + 1)));
            // A code of 0 or 0xFFFF ends the list, and so does reaching MaxCharacters. The code
            // that ends the list is not kept.
            if (code == 0 || code == 0xFFFF || font.characters.size() == MaxCharacters)
                ended = true;
            else
                font.characters.append(code);
        }
    }
    // For example, 100 characters × 72 = 7200 bytes = 28 blocks + 32 bytes, so block fontBase + 28
    // is read and its first 32 bytes are kept. With 32 characters (2304 bytes, exactly 9 blocks)
    // nothing is read.
    const int used = static_cast<int>(font.characters.size()) * GlyphBytes;
    if (used % BlockSize != 0) {
        const std::optional<QByteArray> last = readBlock(link, fontBase + used / BlockSize);
        if (!last)
            return std::nullopt;
        font.lastBlockBytes = last->left(used % BlockSize);
    }
    return font;
}

} // namespace ScaleUserFont
