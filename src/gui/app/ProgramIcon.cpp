/*
 * Paints the program's icon in code on a transparent 64×64 pixmap, so no image file is needed.
 */
#include "ProgramIcon.h"

#include <QPainter>
#include <QPixmap>

QIcon programIcon()
{
    // A function-local static, so the pixmap is painted on the first call only, and every later
    // call returns the same QIcon.
    static const QIcon icon = [] {
        QPixmap pixmap(64, 64);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(20, 30, 60), 3));
        p.setBrush(QColor(38, 98, 178));
        p.drawRoundedRect(QRectF(6, 30, 52, 26), 5, 5);
        p.setBrush(QColor(220, 228, 240));
        p.drawRoundedRect(QRectF(10, 10, 44, 12), 3, 3);
        p.drawLine(32, 22, 32, 30);
        p.setBrush(QColor(120, 230, 140));
        p.drawRect(QRectF(14, 36, 24, 12));
        p.setBrush(QColor(250, 250, 246));
        p.drawEllipse(QPointF(47, 42), 4, 4);
        return QIcon(pixmap);
    }();
    return icon;
}
