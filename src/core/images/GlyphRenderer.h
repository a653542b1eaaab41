#pragma once

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QString>

#include <optional>

// Draws the glyphs of the scale fonts: one character on a white cell, sampled into the byte
// layouts the scales read. Needs a QGuiApplication (the offscreen platform serves).
//
// "Rows" layout: per pixel row from the top, ceil(width / 8) bytes, the most significant bit the
// leftmost pixel. "Columns" layout: per pixel column from the left, ceil(height / 8) bytes, the
// first for the top 8 pixels, the least significant bit the top pixel of its byte.
// A set bit is a pixel that is not white.
class GlyphRenderer
{
public:
    // A font as the scale fonts ask for one: face, weight in the 100..900 scale, and the height of
    // the character cell it must fit. An empty face leaves the choice to the font matcher.
    static QFont scaleFont(const QString& face, int weight, int pixelHeight);

    // The character drawn in black at (x, 0) of a white width × height cell.
    static QImage draw(const QString& text, const QFont& font, int width, int height, int x = 0);
    static QByteArray packRows(const QImage& cell, int width, int height);
    static QByteArray packColumns(const QImage& cell, int width, int height);

    // True when a font engine is there to draw with.
    static bool available();
};

// The 24 × 24 double-byte glyphs of the LFZK library and the user font, drawn with the configured
// double-byte face ([Scale Font] DBCS Name and DBCS Weight) into the rows layout (72 bytes).
class DoubleByteGlyphs
{
public:
    static constexpr int Cell = 24;
    static constexpr int GlyphSize = 72;

    DoubleByteGlyphs(const QByteArray& faceName, int weightSetting);

    // The glyph of a GBK character (first byte × 256 + second byte). Throws ImageBuildError when
    // there is no font engine.
    QByteArray glyph(quint16 gbkCharacter) const;

private:
    QString FFace;
    int FWeight;
    mutable std::optional<QFont> FFont; // made on the first glyph: a font needs the font engine
};
