#pragma once

#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

#include <memory>

class QPainter;

// The byte layouts of the scale fonts. A set bit is a pixel that is not white.
// Rows: per pixel row from the top, ceil(width / 8) bytes, the most significant bit the leftmost
// pixel. Columns: per pixel column from the left, ceil(height / 8) bytes, the first for the top
// 8 pixels, the least significant bit the top pixel of its byte.
enum class GlyphLayout { Rows, Columns };

// A font as the scale fonts ask for one, in the terms of a Windows logical font.
struct FontRequest {
    QString face; // empty: the font matcher's default face
    int weight = 400; // 0 to 1000; 0 asks for the face's normal weight
    int width = 0; // average character width in pixels; 0 keeps the face's own proportions
    int height = 0; // above 0 the whole character cell (ascent and descent), below 0 the em
    // The script the font is for, as a Windows character set picks a face that covers it: a face
    // that is missing or does not cover it gives way to the first installed face that does.
    QFontDatabase::WritingSystem script = QFontDatabase::Any;
};

// Draws the glyphs of the scale fonts: one character in black on a white cell, sampled into a
// layout. One renderer keeps its canvas and painter for a whole font, so a table of thousands of
// glyphs costs one fill, one text draw and one scan per glyph. Needs a QGuiApplication (the
// offscreen platform serves); nothing is drawn before the first glyph.
class GlyphRenderer
{
public:
    GlyphRenderer(int width, int height, GlyphLayout layout);
    ~GlyphRenderer();
    GlyphRenderer(const GlyphRenderer&) = delete;
    GlyphRenderer& operator=(const GlyphRenderer&) = delete;

    int width() const { return FWidth; }
    int height() const { return FHeight; }
    GlyphLayout layout() const { return FLayout; }
    int glyphSize() const;

    void setFont(const QFont& font);
    const QFont& font() const { return FFont; }
    // Draws text with the top of the font's line at (x, 0) and appends the sampled glyph to out.
    // The canvas is as wide (rows) or as tall (columns) as the bytes sample, so a glyph that
    // overhangs the cell is sampled as far as the last byte reaches.
    void append(const QString& text, QByteArray& out, int x = 0);
    QByteArray glyph(const QString& text, int x = 0);
    // An empty glyph: the zero bytes of one cell.
    void appendBlank(QByteArray& out) const;

    // The Qt font for a request. The weight goes to the nearest Qt weight. A cell height shrinks
    // the em until ascent and descent fit the cell; a width scales the glyphs horizontally by the
    // ratio of the width asked for to the face's average character width. Glyphs are drawn
    // without antialiasing, as plain black pixels.
    static QFont fontFor(const FontRequest& request);
    static QFont::Weight qtWeight(int weight);
    // False for a text with nothing to draw: spaces, control characters, private-use code points
    // and the replacement character of an undecodable byte. Such glyphs stay blank rather than
    // showing a font's box for a missing character.
    static bool drawable(QStringView text);

    // Appends the glyph of a width × height cell drawn on image to out, sampled to the end of
    // its last byte; pixels beyond the image are blank.
    static void pack(const QImage& image, int width, int height, GlyphLayout layout, QByteArray& out);

    // True when a font engine is there to draw with.
    static bool available();

private:
    int FWidth;
    int FHeight;
    GlyphLayout FLayout;
    QImage FCanvas;
    std::unique_ptr<QPainter> FPainter; // declared after the canvas: ends before the canvas goes
    QFont FFont;
    int FAscent = 0;
};

// The double-byte glyphs of the LFZK library, the user font and the full double-byte tables,
// drawn with one font from a character's two bytes in its code page.
class DoubleByteGlyphs
{
public:
    static constexpr int Cell = 24;
    static constexpr int GlyphSize = 72;

    // The 24 × 24 rows glyphs of LFZK.FNT and USER.FNT from GBK characters, drawn with the
    // configured double-byte face ([Scale Font] DBCS Name and DBCS Weight).
    DoubleByteGlyphs(const QByteArray& faceName, int weightSetting);
    // Any cell, layout, font request and code page ("GBK", "Big5").
    DoubleByteGlyphs(int width, int height, GlyphLayout layout, FontRequest request, const char* codePage);

    int glyphSize() const { return FRenderer.glyphSize(); }
    QString face() const;

    // Appends the glyph of a character (first byte × 256 + second byte). Throws ImageBuildError
    // naming fileName when there is no font engine.
    void append(quint16 character, QByteArray& out);
    QByteArray glyph(quint16 character);

    // The file named when the glyphs cannot be drawn.
    void setFileName(const QString& fileName) { FFileName = fileName; }

private:
    void prepare();

    FontRequest FRequest;
    QStringDecoder FDecoder;
    GlyphRenderer FRenderer;
    QString FFileName = QStringLiteral("USER.FNT");
    bool FReady = false; // the font is made on the first glyph: a font needs the font engine
};
