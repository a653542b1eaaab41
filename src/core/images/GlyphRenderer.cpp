/*
 * Turns characters into the bit patterns of scale font glyphs by drawing them with Qt on an
 * offscreen image and sampling its pixels. GlyphRenderer owns a canvas rounded up to whole bytes
 * and a painter made on the first glyph. Each append clears the canvas, draws the text from the
 * top of the font's line and packs it into rows or columns bytes. fontFor turns a Windows-style
 * request into a QFont. DoubleByteGlyphs builds that font on its first glyph, decodes each
 * two-byte code through its code page and hands the text to its renderer.
 */
#include "GlyphRenderer.h"

#include "ImageBuildError.h"

#include "config/CodePage.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace {

int sampledWidth(int width, GlyphLayout layout)
{
    // Rows sample whole bytes across, so a 12-pixel width gets a 16-pixel canvas; columns keep the
    // width and round up the height instead.
    return layout == GlyphLayout::Rows ? (width + 7) / 8 * 8 : width;
}

int sampledHeight(int height, GlyphLayout layout)
{
    return layout == GlyphLayout::Columns ? (height + 7) / 8 * 8 : height;
}

bool inked(QRgb pixel)
{
    // Alpha is ignored: any pixel whose colour is not pure white counts as ink.
    return (pixel & 0xFFFFFF) != 0xFFFFFF;
}

} // namespace

GlyphRenderer::GlyphRenderer(int width, int height, GlyphLayout layout)
    : FWidth(width)
    , FHeight(height)
    , FLayout(layout)
    , FCanvas(sampledWidth(width, layout), sampledHeight(height, layout), QImage::Format_RGB32)
{
}

GlyphRenderer::~GlyphRenderer() = default;

int GlyphRenderer::glyphSize() const
{
    return FLayout == GlyphLayout::Rows ? (FWidth + 7) / 8 * FHeight : (FHeight + 7) / 8 * FWidth;
}

void GlyphRenderer::setFont(const QFont& font)
{
    FFont = font;
    // The ascent is kept so append can place the baseline; a painter made later picks up the font
    // when it is created.
    FAscent = QFontMetrics(font).ascent();
    if (FPainter)
        FPainter->setFont(font);
}

void GlyphRenderer::append(const QString& text, QByteArray& out, int x)
{
    if (!FPainter) {
        FPainter = std::make_unique<QPainter>(&FCanvas);
        FPainter->setRenderHint(QPainter::Antialiasing, false);
        FPainter->setRenderHint(QPainter::TextAntialiasing, false);
        FPainter->setPen(Qt::black);
        FPainter->setFont(FFont);
    }
    if (!drawable(text)) {
        appendBlank(out);
        return;
    }
    FPainter->fillRect(FCanvas.rect(), Qt::white);
    // The baseline sits at the ascent, which puts the top of the font's line at y = 0.
    FPainter->drawText(QPointF(x, FAscent), text);
    pack(FCanvas, FWidth, FHeight, FLayout, out);
}

bool GlyphRenderer::drawable(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair is read as one code point; an unpaired surrogate is tested alone.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const QChar::Category category = QChar::category(c);
        // One drawable character is enough: " A" is drawable, while a text of only spaces or
        // control characters is not.
        if (QChar::isPrint(c) && c != QChar::ReplacementCharacter && category != QChar::Other_PrivateUse
            && category != QChar::Separator_Space)
            return true;
    }
    return false;
}

QByteArray GlyphRenderer::glyph(const QString& text, int x)
{
    QByteArray out;
    out.reserve(glyphSize());
    append(text, out, x);
    return out;
}

void GlyphRenderer::appendBlank(QByteArray& out) const
{
    out.append(glyphSize(), '\0');
}

void GlyphRenderer::pack(const QImage& cell, int width, int height, GlyphLayout layout, QByteArray& out)
{
    const QImage image = cell.format() == QImage::Format_RGB32 ? cell : cell.convertToFormat(QImage::Format_RGB32);
    const qsizetype start = out.size();
    const int imageWidth = image.width();
    // Each byte is gathered in a register and stored once.
    if (layout == GlyphLayout::Rows) {
        const int rowBytes = (width + 7) / 8;
        out.resize(start + qsizetype(rowBytes) * height, '\0');
        auto* bytes = reinterpret_cast<unsigned char*>(out.data() + start);
        for (int y = 0; y < std::min(height, image.height()); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int b = 0; b < rowBytes; ++b) {
                unsigned byte = 0;
                for (int x = b * 8; x < b * 8 + 8; ++x)
                    byte = byte << 1 | unsigned(x < imageWidth && inked(line[x]));
                bytes[y * rowBytes + b] = static_cast<unsigned char>(byte);
            }
        }
        return;
    }
    const int columnBytes = (height + 7) / 8;
    out.resize(start + qsizetype(columnBytes) * width, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(out.data() + start);
    const int rows = std::min(columnBytes * 8, image.height());
    QVarLengthArray<const QRgb*, 64> lines(rows);
    for (int y = 0; y < rows; ++y)
        lines[y] = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < std::min(width, imageWidth); ++x) {
        for (int b = 0; b < columnBytes; ++b) {
            unsigned byte = 0;
            for (int k = 0; k < 8; ++k) {
                const int y = b * 8 + k;
                // The top pixel of each group of 8 becomes bit 0.
                byte |= unsigned(y < rows && inked(lines[y][x])) << k;
            }
            bytes[x * columnBytes + b] = static_cast<unsigned char>(byte);
        }
    }
}

QFont::Weight GlyphRenderer::qtWeight(int weight)
{
    if (weight <= 0)
        return QFont::Normal;
    // Weights go to the nearest hundred within 100 to 900: 450 gives 500, 349 gives 300 and 1000
    // gives 900.
    const int nearest = (std::clamp(weight, 100, 900) + 50) / 100 * 100;
    return static_cast<QFont::Weight>(std::min(nearest, 900));
}

QFont GlyphRenderer::fontFor(const FontRequest& request)
{
    QFont font;
    if (!request.face.isEmpty())
        font.setFamilies({ request.face });
    // If the chosen face lacks the script, the first installed family that covers it takes over;
    // if none does, the face stays as set.
    if (request.script != QFontDatabase::Any
        && !QFontDatabase::writingSystems(QFontInfo(font).family()).contains(request.script)) {
        const QStringList covering = QFontDatabase::families(request.script);
        if (!covering.isEmpty())
            font.setFamilies({ covering.first() });
    }
    font.setWeight(qtWeight(request.weight));
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferFullHinting);
    const int height = std::max(1, std::abs(request.height));
    font.setPixelSize(height);
    if (request.height > 0) {
        // A positive height is a whole cell: the pixel size drops one step at a time until the
        // line height fits, but never below 1.
        for (int size = height; size > 1 && QFontMetrics(font).height() > height; --size)
            font.setPixelSize(size - 1);
    }
    if (request.width > 0) {
        const int average = QFontMetrics(font).averageCharWidth();
        if (average > 0)
            font.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * request.width / average)), 1, 4000));
    }
    return font;
}

bool GlyphRenderer::available()
{
    // A QCoreApplication alone cannot draw text, so only a QGuiApplication counts.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

DoubleByteGlyphs::DoubleByteGlyphs(const QByteArray& faceName, int weightSetting)
    : DoubleByteGlyphs(Cell, Cell, GlyphLayout::Rows, FontRequest { CodePage::toText(faceName), weightSetting * 100, 0, Cell }, "GBK")
{
}

DoubleByteGlyphs::DoubleByteGlyphs(int width, int height, GlyphLayout layout, FontRequest request, const char* codePage)
    : FRequest(std::move(request))
    , FDecoder(codePage)
    , FRenderer(width, height, layout)
{
    if (FRequest.script == QFontDatabase::Any)
        FRequest.script = qstricmp(codePage, "Big5") == 0 ? QFontDatabase::TraditionalChinese : QFontDatabase::SimplifiedChinese;
}

void DoubleByteGlyphs::prepare()
{
    if (FReady)
        return;
    if (!GlyphRenderer::available())
        throw ImageBuildError(FFileName, 0, "sNoFontEngine");
    FRenderer.setFont(GlyphRenderer::fontFor(FRequest));
    FReady = true;
}

QString DoubleByteGlyphs::face() const
{
    if (!GlyphRenderer::available())
        return {};
    // Before the first glyph the font is built just for this question, so face can be asked
    // without drawing.
    return QFontInfo(FReady ? FRenderer.font() : GlyphRenderer::fontFor(FRequest)).family();
}

void DoubleByteGlyphs::append(quint16 character, QByteArray& out)
{
    prepare();
    const char bytes[2] = { static_cast<char>(character >> 8), static_cast<char>(character & 0xFF) };
    FDecoder.resetState(); // an invalid lead byte must not join the next character
    // A code that does not decode yields the replacement character, which drawable rejects, so its
    // glyph stays blank.
    const QString text = FDecoder.decode(QByteArrayView(bytes, 2));
    FRenderer.append(text, out);
}

QByteArray DoubleByteGlyphs::glyph(quint16 character)
{
    QByteArray out;
    out.reserve(glyphSize());
    append(character, out);
    return out;
}
