/*
 * Draws hotkey keys with QPainter, both for the editor and for the printed overlay. paintKey and
 * paintOverlay share pageAreas, paintHalves and paintTexts. A key with its second page on is split
 * into an upper and a lower half, each filled with its page's background and given its page's text
 * in that page's font. paintKey draws rounded keys that can show a selection. paintOverlay lays
 * every key on a grid at physical size with square hairline edges, and writePdf paints that
 * overlay into a PDF through a QSaveFile.
 */
#include "HotkeyPainting.h"

#include "config/CodePage.h"
#include "images/DataText.h"

#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>

namespace HotkeyPainting {

namespace {

constexpr double CornerRadius = 10;
constexpr int PdfResolution = 1200;

QFont fontOf(const KeyFont& keyFont)
{
    QFont font(CodePage::toText(keyFont.name));
    // The size is raised to at least 1 point, since QFont does not accept point sizes below 1.
    font.setPointSize(std::max(1, keyFont.size));
    font.setBold(keyFont.style & KeyFont::Bold);
    font.setItalic(keyFont.style & KeyFont::Italic);
    font.setUnderline(keyFont.style & KeyFont::Underline);
    font.setStrikeOut(keyFont.style & KeyFont::StrikeOut);
    return font;
}

// The areas of the pages: the whole key, or its halves with the second page on.
QList<QRectF> pageAreas(const HotkeyKey& key, const QRectF& area)
{
    if (!key.isUseSecond)
        return { area };
    // The upper half takes half the height and the lower half takes the rest, starting where the
    // upper one ends.
    const double middle = area.height() / 2;
    return { QRectF(area.left(), area.top(), area.width(), middle), QRectF(area.left(), area.top() + middle, area.width(), area.height() - middle) };
}

void paintTexts(QPainter& painter, const HotkeyKey& key, const QRectF& area)
{
    const QList<QRectF> areas = pageAreas(key, area);
    // There is one text per area: page 0 alone without the second page, or pages 0 and 1 with it.
    for (int page = 0; page < areas.size(); ++page) {
        const KeyPage& p = key.pages[static_cast<size_t>(page)];
        painter.setFont(fontOf(p.font));
        painter.setPen(QColor(p.font.color));
        painter.drawText(areas[page], Qt::AlignCenter | Qt::TextWordWrap, pageText(key, page));
    }
}

// Both halves and the line between them, with the second page on.
void paintHalves(QPainter& painter, const HotkeyKey& key, const QRectF& area, QRgb first, QRgb second)
{
    const QList<QRectF> areas = pageAreas(key, area);
    painter.fillRect(areas[0], QColor(first));
    painter.fillRect(areas[1], QColor(second));
    // The divider uses the first page's background with its RGB bits inverted, so it contrasts
    // with the fill. Width 0 makes a cosmetic pen, one device pixel wide at any scale.
    painter.setPen(QPen(QColor(key.pages[0].background ^ 0x00FFFFFFu), 0));
    painter.drawLine(QPointF(area.left(), areas[1].top()), QPointF(area.right(), areas[1].top()));
}

} // namespace

QString pageText(const HotkeyKey& key, int page)
{
    const KeyPage& p = key.pages[static_cast<size_t>(page)];
    QString text = CodePage::toText(p.name);
    if (key.isShowPrice)
        text += QStringLiteral("\n\uFFE5") + QString::fromLatin1(DataText::formatGeneral(p.price));
    return text;
}

void paintKey(QPainter& painter, const HotkeyKey& key, const QRectF& area, bool selected)
{
    // Saving here and restoring at the end returns the caller's pen, brush, clip and render hints
    // unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPen frame(QColor(key.frameColor), 1, selected ? Qt::DotLine : Qt::SolidLine);
    // A picture that fails to load is null, and the key then falls back to its colours and texts.
    const QImage picture = key.isShowImage ? QImage(key.imagePath) : QImage();
    if (!picture.isNull()) {
        // The image is inset one pixel so the frame drawn after it stays visible.
        painter.drawImage(area.adjusted(1, 1, -1, -1), picture);
        painter.setPen(frame);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area, CornerRadius, CornerRadius);
    } else {
        painter.setPen(frame);
        painter.setBrush(QColor(selected ? key.selectColor : key.pages[0].background));
        painter.drawRoundedRect(area, CornerRadius, CornerRadius);
        // The rounded fill above covers the whole key. For two pages, the square halves are
        // clipped to the rounded outline so they do not spill past the corners. Clipping is then
        // switched off and the outline redrawn, because the halves painted over it.
        if (key.isUseSecond) {
            QPainterPath outline;
            outline.addRoundedRect(area, CornerRadius, CornerRadius);
            painter.setClipPath(outline);
            paintHalves(painter, key, area, selected ? key.selectColor : key.pages[0].background,
                        selected ? key.selectColor : key.pages[1].background);
            painter.setClipping(false);
            painter.setPen(frame);
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(area, CornerRadius, CornerRadius);
        }
        paintTexts(painter, key, area);
    }
    painter.restore();
}

void paintOverlay(QPainter& painter, const HotkeyBoard& board, double dpiX, double dpiY, QPointF origin)
{
    // Converts millimetres to device dots: at 1200 dpi a key is 14.69 × 1200 / 25.4 ≈ 694 dots
    // wide.
    const double width = KeyWidthMm * dpiX / 25.4;
    const double height = KeyHeightMm * dpiY / 25.4;
    for (int index = 0; index < HotkeyBoard::Keys; ++index) {
        const HotkeyKey& key = board.key(index);
        const QRectF area(origin.x() + HotkeyBoard::columnOf(index) * width, origin.y() + HotkeyBoard::rowOf(index) * height, width, height);
        painter.save();
        const QImage picture = key.isShowImage ? QImage(key.imagePath) : QImage();
        if (!picture.isNull()) {
            painter.drawImage(area, picture);
        } else {
            if (key.isUseSecond)
                paintHalves(painter, key, area, key.pages[0].background, key.pages[1].background);
            else
                painter.fillRect(area, QColor(key.pages[0].background));
            paintTexts(painter, key, area);
        }
        // A width-0 hairline in the frame colour marks each key's edge, drawn over the picture or
        // the fill.
        painter.setPen(QPen(QColor(key.frameColor), 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(area);
        painter.restore();
    }
}

bool writePdf(const QString& path, const HotkeyBoard& board, QString* error)
{
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
    // leaves any existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(PdfResolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
        writer.setTitle(QStringLiteral("Hotkey overlay"));
        QPainter painter(&writer);
        // Passing the writer's own resolution as the dpi makes each key its physical size on the
        // page.
        paintOverlay(painter, board, PdfResolution, PdfResolution, QPointF(0, 0));
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace HotkeyPainting
