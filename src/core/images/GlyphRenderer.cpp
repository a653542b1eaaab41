#include "GlyphRenderer.h"

#include "ImageBuildError.h"

#include "config/CodePage.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

int sampledWidth(int width, GlyphLayout layout)
{
    return layout == GlyphLayout::Rows ? (width + 7) / 8 * 8 : width;
}

int sampledHeight(int height, GlyphLayout layout)
{
    return layout == GlyphLayout::Columns ? (height + 7) / 8 * 8 : height;
}

bool inked(QRgb pixel)
{
    return (pixel & 0xFFFFFF) != 0xFFFFFF;
}

bool inked(const QImage& cell, int x, int y)
{
    return x < cell.width() && y < cell.height() && inked(cell.pixel(x, y));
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
    FPainter->drawText(QPointF(x, FAscent), text);
    sample(out);
}

bool GlyphRenderer::drawable(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const QChar::Category category = QChar::category(c);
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

void GlyphRenderer::sample(QByteArray& out) const
{
    const qsizetype start = out.size();
    out.resize(start + glyphSize(), '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(out.data() + start);
    const int canvasWidth = FCanvas.width();
    const int canvasHeight = FCanvas.height();
    if (FLayout == GlyphLayout::Rows) {
        const int rowBytes = canvasWidth / 8;
        for (int y = 0; y < FHeight; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(FCanvas.constScanLine(y));
            unsigned char* row = bytes + y * rowBytes;
            for (int x = 0; x < canvasWidth; ++x) {
                if (inked(line[x]))
                    row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
            }
        }
        return;
    }
    const int columnBytes = canvasHeight / 8;
    for (int y = 0; y < canvasHeight; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(FCanvas.constScanLine(y));
        const auto bit = static_cast<unsigned char>(1 << (y % 8));
        for (int x = 0; x < FWidth; ++x) {
            if (inked(line[x]))
                bytes[x * columnBytes + y / 8] |= bit;
        }
    }
}

QFont::Weight GlyphRenderer::qtWeight(int weight)
{
    if (weight <= 0)
        return QFont::Normal;
    const int nearest = (std::clamp(weight, 100, 900) + 50) / 100 * 100;
    return static_cast<QFont::Weight>(std::min(nearest, 900));
}

QFont GlyphRenderer::fontFor(const FontRequest& request)
{
    QFont font;
    if (!request.face.isEmpty())
        font.setFamilies({ request.face });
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
    return QFontInfo(FReady ? FRenderer.font() : GlyphRenderer::fontFor(FRequest)).family();
}

void DoubleByteGlyphs::append(quint16 character, QByteArray& out)
{
    prepare();
    const char bytes[2] = { static_cast<char>(character >> 8), static_cast<char>(character & 0xFF) };
    FDecoder.resetState(); // an invalid lead byte must not join the next character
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
