#pragma once

#include "config/MemoryMap.h"
#include "images/PluUpdateBuild.h"
#include "link/ScaleCapabilities.h"

#include <optional>

class TPBusComm;

// Reads back the user font a connected scale holds, so a PLU update continues it instead of
// overwriting glyphs that the scale's other PLUs use: the four blocks of its user index (128
// codes each, high byte first, up to the first 0 or 0xFFFF), and the block holding the end of
// its glyphs when they do not end on a block boundary. Nothing when a read fails.
namespace ScaleUserFont {

constexpr int IndexBlocks = 4;
constexpr int MaxCharacters = 512;
constexpr int GlyphBytes = 72;

std::optional<UserFontOnScale> read(TPBusComm& link, const ScaleCapabilities& scale, const MemoryMap& map);

} // namespace ScaleUserFont
