#pragma once

#include "HotkeyBoard.h"

#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// How keys of the hotkey editor are drawn, on the screen and on the key overlay that is printed
// to lie under the scale's keyboard plastic.
namespace HotkeyPainting {

// The physical size of one key of the scale's keyboard.
constexpr double KeyWidthMm = 14.69;
constexpr double KeyHeightMm = 13.95;

// The text of a page: its name and, with the price shown, a second line "￥" and the price.
QString pageText(const HotkeyKey& key, int page);

// A key on the screen: a rounded outline in the frame colour (dotted when selected) filled with
// the first page's colour (the selection colour when selected); with the second page on, the
// lower half in the second page's colour and a line across the middle; or the key's picture
// stretched into it. Each page's text is word-wrapped and centred in its half.
void paintKey(QPainter& painter, const HotkeyKey& key, const QRectF& area, bool selected);

// The whole keyboard at its physical size on a device of dpiX × dpiY dots per inch, key k at
// column × 14.69 mm, row × 13.95 mm from origin, side by side; each key's edge is drawn as a
// hairline in its frame colour so the overlay can be cut along it.
void paintOverlay(QPainter& painter, const HotkeyBoard& board, double dpiX, double dpiY, QPointF origin);

// The overlay as a PDF on an A4 page in landscape, from the page's corner (no margins). False,
// with the reason, when the file cannot be written.
bool writePdf(const QString& path, const HotkeyBoard& board, QString* error);

} // namespace HotkeyPainting
