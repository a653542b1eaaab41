/*
 * Shifts the menu's contents right by a left margin of BandWidth, then paints a dark blue band in
 * that margin, with the program icon at its foot, over the normal menu drawing.
 */
#include "TrayMenu.h"

#include "ProgramIcon.h"

#include <QPainter>

TrayMenu::TrayMenu(QWidget* parent)
    : QMenu(parent)
{
    setContentsMargins(BandWidth, 0, 0, 0);
}

void TrayMenu::paintEvent(QPaintEvent* event)
{
    // The base painting comes first so that the band and icon are drawn on top of it.
    QMenu::paintEvent(event);
    QPainter painter(this);
    const QRect band(0, 0, BandWidth, height());
    painter.fillRect(band, QColor(0, 0, 128));
    const int side = BandWidth - 4;
    // The icon is 16 pixels square (BandWidth - 4), 2 pixels from the left and 4 pixels above the
    // bottom edge.
    painter.drawPixmap(QRect(2, height() - side - 4, side, side), programIcon().pixmap(side, side));
}
