#pragma once

#include <QPixmap>

// The state pictures of the transfer status window: "D" in progress (six frames of a turning
// wheel), "E" error, "O" done, "S" skipped. Drawn on transparency so the cell's background shows
// through.
namespace StatusPictures {

constexpr int FrameCount = 6;

// A null pixmap for a letter without a picture.
QPixmap picture(char letter, int frame, int side);

} // namespace StatusPictures
