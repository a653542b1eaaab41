/*
 * Draws a raised framed slot with a round light and an address text cut to fit. Setting either
 * value repaints it. State 'O' shows green, 'E' red, and any other state grey.
 */
#include "CycleSlotView.h"

#include <QPainter>

CycleSlotView::CycleSlotView(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void CycleSlotView::setAddress(const QString& address)
{
    FAddress = address;
    update();
}

void CycleSlotView::setState(QChar state)
{
    FState = state;
    update();
}

QSize CycleSlotView::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Room for a light as tall as the text, the gaps, and the widest dotted IPv4 address.
    return { metrics.height() + 16 + metrics.horizontalAdvance(QStringLiteral("255.255.255.255")) + 12, metrics.height() + 12 };
}

void CycleSlotView::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect inner = contentsRect().adjusted(4, 2, -4, -2);
    // The light is as tall as the inner area but at most 18 pixels, centred vertically.
    const int side = qMin(inner.height(), 18);
    const QRect light(inner.left(), inner.center().y() - side / 2, side, side);
    QColor colour(170, 170, 170);
    if (FState == QLatin1Char('O'))
        colour = QColor(40, 170, 60);
    else if (FState == QLatin1Char('E'))
        colour = QColor(210, 40, 40);
    painter.setPen(colour.darker(150));
    painter.setBrush(colour);
    painter.drawEllipse(light);
    painter.setPen(palette().color(QPalette::WindowText));
    // The text starts 8 pixels right of the light and is elided at the right edge to fit the space
    // left.
    const QRect text(light.right() + 8, inner.top(), inner.right() - light.right() - 8, inner.height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(FAddress, Qt::ElideRight, text.width()));
}
