/*
 * Draws each status picture from nothing with QPainter onto a transparent square pixmap of the
 * requested side. For "E", "O" and "S", badge first fills a circle with a darker outline, and then
 * a white round-capped stroke draws the symbol. Only "D" uses the frame number.
 */
#include "StatusPictures.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace StatusPictures {

namespace {

// The circle is inset 6% on each side, so its outline of width side/16 stays inside the pixmap.
void badge(QPainter& p, double side, const QColor& fill)
{
    p.setPen(QPen(fill.darker(140), side / 16.0));
    p.setBrush(fill);
    p.drawEllipse(QRectF(side * 0.06, side * 0.06, side * 0.88, side * 0.88));
}

} // namespace

QPixmap picture(char letter, int frame, int side)
{
    // Any other letter gives a null pixmap, which callers test with isNull.
    if (letter != 'D' && letter != 'E' && letter != 'O' && letter != 'S')
        return {};
    const qreal s = side;
    QPixmap pixmap(side, side);
    // A new QPixmap's contents are undefined, so it is cleared to transparent first.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen mark(Qt::white, s / 7.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (letter) {
    case 'D': {
        // Eight spokes, the brightest one moving on by one step per frame.
        const QPointF centre(s / 2, s / 2);
        for (int i = 0; i < 8; ++i) {
            // Spoke i sits at i × 45° and the whole wheel turns 60° per frame; at frame 1, spoke 0
            // is drawn at 60°.
            const double angle = (i * 45.0 + frame * 60.0) * std::numbers::pi / 180.0;
            QColor colour(38, 98, 178);
            // Opacity rises from 0.25 for spoke 0 to 1.0 for spoke 7.
            colour.setAlphaF(0.25 + 0.75 * i / 7.0);
            p.setPen(QPen(colour, s / 9.0, Qt::SolidLine, Qt::RoundCap));
            // Each spoke runs from 18% to 42% of the side out from the centre.
            p.drawLine(centre + QPointF(std::cos(angle), std::sin(angle)) * s * 0.18,
                       centre + QPointF(std::cos(angle), std::sin(angle)) * s * 0.42);
        }
        break;
    }
    case 'E':
        badge(p, s, QColor(204, 50, 40));
        p.setPen(mark);
        p.drawLine(QPointF(s * 0.33, s * 0.33), QPointF(s * 0.67, s * 0.67));
        p.drawLine(QPointF(s * 0.67, s * 0.33), QPointF(s * 0.33, s * 0.67));
        break;
    case 'O': {
        badge(p, s, QColor(46, 150, 66));
        p.setPen(mark);
        QPainterPath tick;
        tick.moveTo(s * 0.28, s * 0.52);
        tick.lineTo(s * 0.44, s * 0.68);
        tick.lineTo(s * 0.72, s * 0.34);
        p.drawPath(tick);
        break;
    }
    case 'S':
        badge(p, s, QColor(150, 156, 166));
        p.setPen(mark);
        p.drawLine(QPointF(s * 0.28, s * 0.5), QPointF(s * 0.68, s * 0.5));
        p.drawPolyline(QPolygonF({ QPointF(s * 0.54, s * 0.34), QPointF(s * 0.70, s * 0.5), QPointF(s * 0.54, s * 0.66) }));
        break;
    }
    return pixmap;
}

} // namespace StatusPictures
