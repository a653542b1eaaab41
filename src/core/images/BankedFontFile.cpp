/*
 * Builds a banked font file glyph by glyph, inserting filler whenever a bank fills.
 */
#include "BankedFontFile.h"

void BankedFontFile::restart(QByteArray bytes, qsizetype glyphCount)
{
    FBytes = std::move(bytes);
    FGlyphCount = glyphCount;
}

void BankedFontFile::append(QByteArrayView glyph)
{
    FBytes += glyph;
    ++FGlyphCount;
    if (FGlyphCount % GlyphsPerBank == 0)
        FBytes += glyph.first(FillerSize);
}

QByteArray BankedFontFile::closedBytes() const
{
    // Only a count that is an exact multiple of 910 ends on filler, so only then is it cut off.
    if (FGlyphCount > 0 && FGlyphCount % GlyphsPerBank == 0)
        return FBytes.first(FBytes.size() - FillerSize);
    return FBytes;
}
