/*
 * Paints every toolbar picture at run time instead of loading files. drawn makes a transparent
 * 48x48 pixmap, turns on antialiasing and a 2.5-pixel round ink pen, and passes the painter to one
 * shape function. Every shape function's coordinates are in that 48-pixel square. Each icon gets a
 * fresh painter, so a shape may change its pen, brush and font without resetting them.
 * setToolbarIcons gives each FerrumActions command one icon. It wraps page and glyphBox in lambdas
 * to supply their extra argument.
 */
#include "ToolbarIcons.h"

#include "FerrumActions.h"

#include <QAction>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

// Side of every icon in pixels. All shape coordinates assume this square, so changing it without
// rescaling the shapes leaves them off-centre or clipped.
constexpr int kSide = 48;

// Shared palette: ink for outlines, paper for light fills, and four accent colours.
const QColor kInk(40, 52, 72);
const QColor kPaper(250, 250, 246);
const QColor kBlue(38, 98, 178);
const QColor kGreen(46, 140, 66);
const QColor kRed(196, 52, 44);
const QColor kAmber(226, 160, 40);

// The callback draws onto a painter already set to the default ink pen. Outline strokes therefore
// need no setup unless a shape wants another colour or width.
QIcon drawn(const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(painter);
    return QIcon(pixmap);
}

// A sheet whose top-right corner is cut from (30,4) to (39,13). With lines set, three blue text
// lines are added at y 20, 27 and 34, each running from x 16 to 33; the New and log-file icons
// differ only in this flag.
void page(QPainter& p, bool lines)
{
    QPainterPath sheet;
    sheet.moveTo(10, 4);
    sheet.lineTo(30, 4);
    sheet.lineTo(39, 13);
    sheet.lineTo(39, 44);
    sheet.lineTo(10, 44);
    sheet.closeSubpath();
    p.setBrush(kPaper);
    p.drawPath(sheet);
    // Drawn after the filled sheet so the fold's crease shows on top of the paper.
    p.drawPolyline(QPolygonF({ QPointF(30, 4), QPointF(30, 13), QPointF(39, 13) }));
    if (lines) {
        p.setPen(QPen(kBlue, 2.5, Qt::SolidLine, Qt::RoundCap));
        for (int y : { 20, 27, 34 })
            p.drawLine(16, y, 33, y);
    }
}

// The amber back with its tab is drawn first, then a lighter front flap slanted to the right so
// the folder looks open.
void folder(QPainter& p)
{
    p.setBrush(kAmber);
    QPainterPath back;
    back.moveTo(4, 12);
    back.lineTo(17, 12);
    back.lineTo(21, 16);
    back.lineTo(42, 16);
    back.lineTo(42, 40);
    back.lineTo(4, 40);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(QColor(246, 196, 88));
    p.drawPolygon(QPolygonF({ QPointF(4, 40), QPointF(10, 22), QPointF(46, 22), QPointF(42, 40) }));
}

// A blue body, then a paper shutter at the top and a label at the bottom, then a dark slot inside
// the shutter.
void floppy(QPainter& p)
{
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(6, 6, 36, 36), 3, 3);
    p.setBrush(kPaper);
    p.drawRect(QRectF(13, 6, 22, 13));
    p.drawRect(QRectF(12, 27, 24, 15));
    p.setBrush(kInk);
    p.drawRect(QRectF(27, 9, 5, 7));
}

// A paper door with a thick red arrow running from its middle out past its right edge at x 43.
void exitDoor(QPainter& p)
{
    p.setBrush(kPaper);
    p.drawRect(QRectF(8, 5, 22, 38));
    p.setPen(QPen(kRed, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(22, 24, 43, 24);
    p.drawPolyline(QPolygonF({ QPointF(36, 17), QPointF(43, 24), QPointF(36, 31) }));
}

// Three boxes joined by a tree of lines: drops at x 13 and 35 to y 24, a bar between them, and a
// stem at x 24 down to the lower box. The green check mark lies inside the lower box, which spans
// x 15 to 33 and y 29 to 42.
void network(QPainter& p)
{
    p.setBrush(kPaper);
    p.drawRect(QRectF(4, 6, 18, 13));
    p.drawRect(QRectF(26, 6, 18, 13));
    p.drawRect(QRectF(15, 29, 18, 13));
    p.drawLine(13, 19, 13, 24);
    p.drawLine(35, 19, 35, 24);
    p.drawLine(13, 24, 35, 24);
    p.drawLine(24, 24, 24, 29);
    p.setPen(QPen(kGreen, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({ QPointF(19, 35), QPointF(23, 39), QPointF(30, 31) }));
}

void download(QPainter& p)
{
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(5, 30, 38, 13), 2, 2);
    p.setPen(QPen(kBlue, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(24, 4, 24, 27);
    p.drawPolyline(QPolygonF({ QPointF(14, 18), QPointF(24, 28), QPointF(34, 18) }));
}

// Arc angles are in sixteenths of a degree, so a start of 40*16 with a span of 100*16 draws from
// 40 to 140 degrees: a fan opening upward over the dot at (24,30). Radii 10, 17 and 24 give three
// rings, and the largest reaches y 6.
void broadcast(QPainter& p)
{
    p.setBrush(kInk);
    p.drawEllipse(QPointF(24, 30), 4, 4);
    p.drawLine(24, 34, 24, 44);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kBlue, 3, Qt::SolidLine, Qt::RoundCap));
    for (int r : { 10, 17, 24 })
        p.drawArc(QRectF(24 - r, 30 - r, 2 * r, 2 * r), 40 * 16, 100 * 16);
}

// A trapezoid socket with seven pin holes. Four sit at y 19 (x 15, 21, 27, 33) and three at y 25
// (x 18, 24, 30), the second row half a step across. A blue cable then drops from the bottom edge.
void plug(QPainter& p)
{
    p.setBrush(kPaper);
    p.drawPolygon(QPolygonF({ QPointF(5, 14), QPointF(43, 14), QPointF(38, 30), QPointF(10, 30) }));
    p.setBrush(kInk);
    for (int x : { 13, 19, 25, 31 })
        p.drawEllipse(QPointF(x + 2, 19), 1.6, 1.6);
    for (int x : { 16, 22, 28 })
        p.drawEllipse(QPointF(x + 2, 25), 1.6, 1.6);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kBlue, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(24, 30, 24, 44);
}

void gear(QPainter& p)
{
    p.setBrush(QColor(150, 160, 176));
    const QPointF c(24, 24);
    // Each tooth is an 8x8 square from y -20 to -12 above the centre, rotated in 45-degree steps.
    // save and restore undo the translate and rotate, so every tooth starts from the unrotated
    // painter.
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(c);
        p.rotate(i * 45.0);
        p.drawRect(QRectF(-4, -20, 8, 8));
        p.restore();
    }
    // The body circle of radius 14 covers the inner ends of the teeth, which reach radius 12. A
    // paper hub of radius 5 is drawn last.
    p.drawEllipse(c, 14, 14);
    p.setBrush(kPaper);
    p.drawEllipse(c, 5, 5);
}

// The text is centred in the paper box in bold 24-pixel type. setPen with a colour alone gives the
// text its blue.
void glyphBox(QPainter& p, const QString& text)
{
    p.setBrush(kPaper);
    p.drawRect(QRectF(6, 6, 36, 36));
    QFont font = p.font();
    font.setPixelSize(24);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kBlue);
    p.drawText(QRectF(6, 6, 36, 36), Qt::AlignCenter, text);
}

// An amber tag with a paper hole near its top-right corner and "PLU" in 13-pixel bold type; the
// text uses the current ink pen.
void priceTag(QPainter& p)
{
    p.setBrush(kAmber);
    p.drawPolygon(QPolygonF({ QPointF(6, 22), QPointF(22, 6), QPointF(42, 6), QPointF(42, 26), QPointF(26, 42) }));
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(34, 14), 3.5, 3.5);
    QFont font = p.font();
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(12, 16, 22, 18), Qt::AlignCenter, QStringLiteral("PLU"));
}

void label(QPainter& p)
{
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(5, 8, 38, 32), 3, 3);
    p.setPen(QPen(kInk, 2));
    // x runs 11, 14, ... 35, giving nine bars. Odd x ends at y 33 and even x at y 35, so the bar
    // lengths alternate like a barcode.
    for (int x = 11; x <= 37; x += 3)
        p.drawLine(x, 26, x, 35 - (x % 2) * 2);
    p.setPen(QPen(kBlue, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(11, 15, 30, 15);
    p.drawLine(11, 20, 24, 20);
}

void sliders(QPainter& p)
{
    // Tracks sit at x 12, 24 and 36. The knobs sit at y 12, 26 and 20 (the first from 12 + 0*4,
    // the third from 12 + 2*4); the middle one is green.
    for (int i = 0; i < 3; ++i) {
        const double x = 12 + i * 12;
        // The pen is set again on every pass because the knob below switches it to a thinner
        // outline.
        p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, 6), QPointF(x, 42));
        p.setBrush(i == 1 ? kGreen : kBlue);
        p.setPen(QPen(kInk, 1.5));
        p.drawRoundedRect(QRectF(x - 5, (i == 1 ? 26 : 12 + i * 4), 10, 8), 2, 2);
    }
}

} // namespace

// Each action gets a newly painted icon whenever this is called.
void setToolbarIcons(FerrumActions& a)
{
    a.New->setIcon(drawn([](QPainter& p) { page(p, false); }));
    a.Open->setIcon(drawn(folder));
    a.Save->setIcon(drawn(floppy));
    a.Exit->setIcon(drawn(exitDoor));
    a.TestNetwork->setIcon(drawn(network));
    a.DownloadData->setIcon(drawn(download));
    a.ViewLogFile->setIcon(drawn([](QPainter& p) { page(p, true); }));
    a.BroadcastButton->setIcon(drawn(broadcast));
    a.CommSettingsButton->setIcon(drawn(plug));
    a.Preferences->setIcon(drawn(gear));
    a.ViewLfzkCode->setIcon(drawn([](QPainter& p) { glyphBox(p, QStringLiteral("Aa")); }));
    a.PluManager->setIcon(drawn(priceTag));
    a.LabelEditor->setIcon(drawn(label));
    a.SetFunction->setIcon(drawn(sliders));
    a.NIManager->setIcon(drawn([](QPainter& p) { glyphBox(p, QStringLiteral("NI")); }));
}
