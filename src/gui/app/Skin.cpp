/*
 * Finds, tiles, applies and stores the skin picture of the program folder. path() looks up the
 * skin file by name without regard to case. tiled() repeats a picture into one pixmap that covers
 * at least 480 by 420 pixels. apply() sets that pixmap as each widget's window brush, or restores
 * a default palette. install() stores a chosen picture as JPEG in the skin's place.
 */
#include "Skin.h"

#include "config/FileNames.h"

#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <QWidget>

namespace Skin {

bool available(const QWidget* window)
{
    // A null window or one not on any screen gives false; a depth of more than 8 bits means more
    // than 256 colours.
    const QScreen* screen = window ? window->screen() : nullptr;
    return screen && screen->depth() > 8;
}

QString path(const QString& programFolder)
{
    return FileNames::findNoCase(programFolder, QString::fromLatin1(FileName));
}

QPixmap tiled(const QImage& picture)
{
    // A null or empty picture gives a null pixmap, which apply() treats as taking the skin away.
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return {};
    // Integer division plus one always covers the area. A 100×100 picture gives 480/100+1 = 5
    // across and 420/100+1 = 5 down, a 500×500 pixmap; a picture wider than 480 gives 1 across.
    const int across = 480 / picture.width() + 1;
    const int down = 420 / picture.height() + 1;
    QPixmap result(picture.width() * across, picture.height() * down);
    QPainter painter(&result);
    for (int y = 0; y < down; ++y) {
        for (int x = 0; x < across; ++x)
            painter.drawImage(x * picture.width(), y * picture.height(), picture);
    }
    return result;
}

void apply(const QList<QWidget*>& widgets, const QImage& picture)
{
    const QPixmap tile = tiled(picture);
    for (QWidget* widget : widgets) {
        QPalette palette = widget->palette();
        if (tile.isNull())
            palette = QPalette();
        else
            palette.setBrush(QPalette::Window, QBrush(tile));
        widget->setPalette(palette);
        widget->setAutoFillBackground(!tile.isNull());
        widget->update();
    }
}

bool install(const QString& pictureFile, const QString& programFolder, QString* error)
{
    QImageReader reader(pictureFile);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        if (error)
            *error = reader.errorString();
        return false;
    }
    QSaveFile target(path(programFolder));
    // QSaveFile writes to a temporary file and replaces the skin only on commit. Any failure
    // leaves the previous skin file untouched, and the picture is always re-encoded as JPG,
    // whatever format was read.
    if (!target.open(QIODevice::WriteOnly) || !picture.save(&target, "JPG") || !target.commit()) {
        if (error)
            *error = target.errorString();
        return false;
    }
    return true;
}

} // namespace Skin
