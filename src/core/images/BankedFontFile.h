#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The layout of LFZK.FNT and USER.FNT: 72-byte glyphs in list order and, after every 910 glyphs
// (65520 bytes), 16 filler bytes repeating the start of the glyph before them, so that glyph
// 910 k starts at offset 65536 k, at the start of a 64 KiB bank of the scale's font memory.
class BankedFontFile
{
public:
    static constexpr int GlyphSize = 72;
    static constexpr int GlyphsPerBank = 910;
    static constexpr int FillerSize = 16;

    // Continues a font of which glyphCount glyphs exist already (on the scale); the file starts
    // with bytes.
    void restart(QByteArray bytes, qsizetype glyphCount);
    void reserve(qsizetype glyphs) { FBytes.reserve(glyphs * GlyphSize + glyphs / GlyphsPerBank * FillerSize); }

    // Appends a glyph, and the filler when the glyph closes a bank.
    void append(QByteArrayView glyph);

    qsizetype glyphCount() const { return FGlyphCount; }
    // The file as appended: a font that ends on a full bank ends with its filler (USER.FNT,
    // which later glyphs continue).
    const QByteArray& bytes() const { return FBytes; }
    // The file without a filler after the last glyph (LFZK.FNT, which nothing continues).
    QByteArray closedBytes() const;

private:
    QByteArray FBytes;
    qsizetype FGlyphCount = 0;
};
