#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Logo.hex: a monochrome logo for the scale's labels, made from a picture file (BMP, PNG, JPEG).
// A 256-byte header "PP" and the mode letter ("D", "X", "Y"), then the pixels, a set bit for a
// black pixel. The picture is made monochrome by its brightness (transparent parts count as white).
//
// - Mode 0: the picture's width cut to 384 and rounded up to a multiple of 8, its height; per band
//   of 8 rows from the top, one byte per column, bit k the pixel k rows below the band's top.
// - Mode 1: the same size; per row, width ÷ 8 bytes, the most significant bit the leftmost pixel.
// - Mode 2: a fixed 132 × 64 taken from the picture's top left corner, laid out as mode 0.
// Pixels beyond the picture (rounding, a picture smaller than mode 2's) are white.
namespace LogoImage {

inline constexpr char FileName[] = "Logo.hex";
constexpr int MaxWidth = 384;
constexpr int HeaderSize = 256;
constexpr int Mode2Width = 132;
constexpr int Mode2Height = 64;

enum class Mode { Columns = 0, Rows = 1, Fixed = 2 };

// The mode of a number 0..2; nothing for another number.
std::optional<Mode> modeOf(int number);

QByteArray build(const QImage& picture, Mode mode);
// Reads the picture; throws ImageBuildError naming the file when it is missing or not a picture.
QByteArray fromFile(const QString& picture, Mode mode);

} // namespace LogoImage
