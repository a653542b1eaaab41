/*
 * Renders single-byte scale font glyphs. The constructor maps the Windows character set to a code
 * page, and append turns a code into text through it. append then shrinks the requested font until
 * the text fits the cell, and draws it or leaves the cell blank. Fonts are cached per requested
 * size together with their metrics, so each size is built only once across characters.
 */
#include "SingleByteGlyphs.h"

#include "ImageBuildError.h"

#include "config/CodePage.h"

#include <QFontInfo>
#include <QStringDecoder>

SingleByteGlyphs::SingleByteGlyphs(int width, int height, GlyphLayout layout, QString face, int weight, int charset)
    : FRenderer(width, height, layout)
    , FFace(std::move(face))
    , FWeight(weight)
    , FCodePage(codePage(charset))
{
}

QByteArray SingleByteGlyphs::codePage(int charset)
{
    switch (charset) {
    case 0: return "windows-1252"; // ANSI
    case 2: return "ISO-8859-1"; // symbol fonts: the byte is the glyph's own code
    case 77: return "macintosh";
    case 128: return "Shift_JIS";
    case 129: return "windows-949";
    case 134: return "GBK";
    case 136: return "Big5";
    case 161: return "windows-1253";
    case 162: return "windows-1254";
    case 163: return "windows-1258";
    case 177: return "windows-1255";
    case 178: return "windows-1256";
    case 186: return "windows-1257";
    case 204: return "windows-1251";
    case 222: return "windows-874";
    case 238: return "windows-1250";
    case 255: return "IBM437"; // OEM
    // Set 1 and any unlisted number fall here.
    default: return CodePage::activeName();
    }
}

QString SingleByteGlyphs::face() const
{
    if (!GlyphRenderer::available())
        return {};
    return QFontInfo(GlyphRenderer::fontFor({ FFace, FWeight, FRenderer.width(), FRenderer.height() })).family();
}

const SingleByteGlyphs::SizedFont& SingleByteGlyphs::sized(int width, int height)
{
    // Width goes in the high 16 bits and height in the low: 12 × 24 gives 0x000C0018.
    const quint32 key = static_cast<quint32>(width) << 16 | static_cast<quint32>(height);
    auto found = FFonts.find(key);
    if (found == FFonts.end()) {
        const QFont font = GlyphRenderer::fontFor({ FFace, FWeight, width, height });
        found = FFonts.insert(key, SizedFont { font, QFontMetrics(font) });
    }
    return *found;
}

QString SingleByteGlyphs::textOf(int code) const
{
    // Codes above 255 skip the code page and are taken as a single UTF-16 unit.
    if (code > 255)
        return QString(QChar(static_cast<char16_t>(code)));
    const char byte = static_cast<char>(code);
    // A new decoder per call, so no state carries from one character to the next.
    QStringDecoder decoder(FCodePage.constData());
    return decoder.decode(QByteArrayView(&byte, 1));
}

void SingleByteGlyphs::append(int code, QByteArray& out)
{
    if (!GlyphRenderer::available())
        throw ImageBuildError(FFileName, 0, "sNoFontEngine");
    const QString text = textOf(code);
    const int cellWidth = FRenderer.width();
    const int cellHeight = FRenderer.height();
    int width = cellWidth;
    int height = cellHeight;
    const SizedFont* font = &sized(width, height);
    int textWidth = font->metrics.horizontalAdvance(text);
    // Width shrinks first, one pixel at a time, down to 1. The text width is measured again in
    // both loops, since a smaller height also changes it.
    while (textWidth > cellWidth && width > 1) {
        font = &sized(--width, height);
        textWidth = font->metrics.horizontalAdvance(text);
    }
    while (font->metrics.height() > cellHeight && height > 1) {
        font = &sized(width, --height);
        textWidth = font->metrics.horizontalAdvance(text);
    }
    // If the smallest size tried still does not fit, the cell is left blank rather than clipped.
    if (textWidth > cellWidth || font->metrics.height() > cellHeight) {
        FRenderer.appendBlank(out);
        return;
    }
    FRenderer.setFont(font->font);
    // Cell 16 with text 11 leaves 5, giving offset 2. Text 14 leaves 2, which is not above 2, so
    // offset 0.
    FRenderer.append(text, out, cellWidth - textWidth > 2 ? (cellWidth - textWidth) / 2 : 0);
}
