#pragma once

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>

class QWidget;

// The skin: a picture ("SKIN.JPG" in the program folder) tiled behind the toolbars. Skins are on
// only when the screen shows more than 256 colours.
namespace Skin {

inline constexpr char FileName[] = "SKIN.JPG";

bool available(const QWidget* window);
QString path(const QString& programFolder);
// The picture repeated 480 div width + 1 times across and 420 div height + 1 times down.
QPixmap tiled(const QImage& picture);
// Tiles the picture behind the widgets; a null picture takes the skin away.
void apply(const QList<QWidget*>& widgets, const QImage& picture);
// Stores a picture file as the skin (written whole, or not at all); false with the reason.
bool install(const QString& pictureFile, const QString& programFolder, QString* error);

} // namespace Skin
