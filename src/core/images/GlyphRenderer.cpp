#include "GlyphRenderer.h"

#include "ImageBuildError.h"

#include "config/CodePage.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

QFont GlyphRenderer::scaleFont(const QString& face, int weight, int pixelHeight)
{
    QFont font;
    if (!face.isEmpty())
        font.setFamilies({ face });
    font.setPixelSize(pixelHeight);
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    // Draft quality: plain black pixels, as the scale prints them.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferFullHinting);
    // The height asked for is the whole character cell (ascent and descent), as the scale fonts
    // were designed: shrink the em size until the font's line fits the cell.
    for (int size = pixelHeight; size > 1 && QFontMetrics(font).height() > pixelHeight; --size)
        font.setPixelSize(size - 1);
    return font;
}

QImage GlyphRenderer::draw(const QString& text, const QFont& font, int width, int height, int x)
{
    QImage cell(width, height, QImage::Format_RGB32);
    cell.fill(Qt::white);
    QPainter painter(&cell);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setPen(Qt::black);
    painter.setFont(font);
    painter.drawText(QRect(x, 0, width * 2, height * 2), Qt::AlignLeft | Qt::AlignTop, text);
    painter.end();
    return cell;
}

namespace {

bool inked(const QImage& cell, int x, int y)
{
    return x < cell.width() && y < cell.height() && (cell.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
}

} // namespace

QByteArray GlyphRenderer::packRows(const QImage& cell, int width, int height)
{
    const int rowBytes = (width + 7) / 8;
    QByteArray out(rowBytes * height, '\0');
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < rowBytes * 8; ++x) {
            if (inked(cell, x, y))
                out[y * rowBytes + x / 8] = static_cast<char>(out[y * rowBytes + x / 8] | (0x80 >> (x % 8)));
        }
    }
    return out;
}

QByteArray GlyphRenderer::packColumns(const QImage& cell, int width, int height)
{
    const int columnBytes = (height + 7) / 8;
    QByteArray out(columnBytes * width, '\0');
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < columnBytes * 8; ++y) {
            if (inked(cell, x, y))
                out[x * columnBytes + y / 8] = static_cast<char>(out[x * columnBytes + y / 8] | (1 << (y % 8)));
        }
    }
    return out;
}

bool GlyphRenderer::available()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

DoubleByteGlyphs::DoubleByteGlyphs(const QByteArray& faceName, int weightSetting)
    : FFace(CodePage::toText(faceName))
    , FWeight(weightSetting * 100)
{
}

QByteArray DoubleByteGlyphs::glyph(quint16 gbkCharacter) const
{
    if (!GlyphRenderer::available())
        throw ImageBuildError(QStringLiteral("USER.FNT"), 0, "sNoFontEngine");
    if (!FFont)
        FFont = GlyphRenderer::scaleFont(FFace, FWeight, Cell);
    const char bytes[2] = { static_cast<char>(gbkCharacter >> 8), static_cast<char>(gbkCharacter & 0xFF) };
    const QString text = CodePage::gbkToText(QByteArrayView(bytes, 2));
    return GlyphRenderer::packRows(GlyphRenderer::draw(text, *FFont, Cell, Cell), Cell, Cell);
}
