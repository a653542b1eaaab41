/*
 * Turns a picture into the bytes of Logo.hex: a zeroed 256-byte header beginning "PP" and the mode
 * letter, then one bit per pixel. build paints the picture on a white canvas of the mode's size
 * and converts it to 8-bit grey. It then packs the bits either in bands of 8 rows by column or row
 * by row. fromFile checks and reads the file before calling build.
 */
#include "LogoImage.h"

#include "ImageBuildError.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace LogoImage {

namespace {

// Indexed by the Mode value, so the letters must stay in the order Columns, Rows, Fixed.
constexpr char ModeLetters[] = { 'D', 'X', 'Y' };

// The picture as 8-bit grey on white, at least width × height (the rest white).
QImage greyOnWhite(const QImage& picture, int width, int height)
{
    // Painting onto a white RGB32 canvas makes transparent areas white and crops or pads the
    // picture to the canvas before the grey conversion.
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, picture);
    painter.end();
    return canvas.convertToFormat(QImage::Format_Grayscale8);
}

bool black(const QImage& grey, int x, int y)
{
    // A grey level below 128 is black (a set bit); 128 and above is white.
    return grey.constScanLine(y)[x] < 128;
}

QByteArray columnBands(const QImage& grey)
{
    QByteArray pixels;
    for (int top = 0; top < grey.height(); top += 8) {
        for (int x = 0; x < grey.width(); ++x) {
            quint8 byte = 0;
            // The last band may be shorter than 8 rows; its missing rows stay 0, which is white.
            for (int k = 0; k < 8 && top + k < grey.height(); ++k) {
                if (black(grey, x, top + k))
                    byte |= quint8(1u << k);
            }
            pixels += static_cast<char>(byte);
        }
    }
    return pixels;
}

QByteArray rows(const QImage& grey)
{
    QByteArray pixels;
    for (int y = 0; y < grey.height(); ++y) {
        for (int left = 0; left < grey.width(); left += 8) {
            quint8 byte = 0;
            // No bound check on k is needed here, because build makes the width a multiple of 8 in
            // this mode.
            for (int k = 0; k < 8; ++k) {
                if (black(grey, left + k, y))
                    byte |= quint8(0x80u >> k);
            }
            pixels += static_cast<char>(byte);
        }
    }
    return pixels;
}

} // namespace

std::optional<Mode> modeOf(int number)
{
    if (number < 0 || number > 2)
        return std::nullopt;
    return static_cast<Mode>(number);
}

QByteArray build(const QImage& picture, Mode mode)
{
    QByteArray image(HeaderSize, '\0');
    image[0] = 'P';
    image[1] = 'P';
    image[2] = ModeLetters[static_cast<int>(mode)];
    if (mode == Mode::Fixed)
        return image + columnBands(greyOnWhite(picture, Mode2Width, Mode2Height));
    // For example, a picture 390 pixels wide is cut to 384, and one 100 wide becomes 104 with 4
    // white columns on the right.
    const int width = (std::min(picture.width(), MaxWidth) + 7) / 8 * 8;
    const QImage grey = greyOnWhite(picture, width, picture.height());
    return image + (mode == Mode::Columns ? columnBands(grey) : rows(grey));
}

QByteArray fromFile(const QString& picture, Mode mode)
{
    if (!QFileInfo(picture).isFile())
        throw ImageBuildError(picture, 0, "sLogoPictureMissing");
    QImageReader reader(picture);
    const QImage read = reader.read();
    if (read.isNull())
        throw ImageBuildError(picture, 0, "sLogoPictureUnreadable", reader.errorString().toUtf8());
    return build(read, mode);
}

} // namespace LogoImage
