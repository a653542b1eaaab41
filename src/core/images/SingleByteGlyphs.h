#pragma once

#include "GlyphRenderer.h"

#include <QByteArray>
#include <QFontMetrics>
#include <QHash>
#include <QString>

// The glyphs of the single-byte scale fonts. Each character is asked for at the cell's width and
// height; while it is wider than the cell the width asked for shrinks by one pixel, then while
// it is taller the height does; a character that still does not fit stays blank. A character
// more than 2 pixels narrower than the cell is centred.
class SingleByteGlyphs
{
public:
    SingleByteGlyphs(int width, int height, GlyphLayout layout, QString face, int weight, int charset);

    int glyphSize() const { return FRenderer.glyphSize(); }
    // The face the font matcher gives the request.
    QString face() const;

    // The glyph of a character code: 0 to 255 is a byte of the font's character set, a higher
    // value a Unicode character. Throws ImageBuildError naming fileName without a font engine.
    void append(int code, QByteArray& out);
    void setFileName(const QString& fileName) { FFileName = fileName; }

    // The code page of a Windows character set number; the active code page for the default
    // set (1) and for a number it does not know.
    static QByteArray codePage(int charset);

private:
    struct SizedFont {
        QFont font;
        QFontMetrics metrics;
    };
    const SizedFont& sized(int width, int height);
    QString textOf(int code) const;

    GlyphRenderer FRenderer;
    QString FFace;
    int FWeight;
    QByteArray FCodePage;
    QString FFileName;
    QHash<quint32, SizedFont> FFonts;
};
