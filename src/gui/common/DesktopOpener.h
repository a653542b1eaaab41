#pragma once

#include <QString>

#include <functional>

// Opens a file or a folder with the desktop's handler, where a Windows installation starts
// "notepad.exe FILE" or the explorer. Never waits for the viewer.
namespace DesktopOpener {

// False when the desktop has no handler for it.
bool open(const QString& path);
// A text file (a log, a report): with the desktop's handler, or, where the desktop has none (a
// bare window system without xdg-open), in a viewer window of its own, which stays open whatever
// window it was opened from.
void openText(const QString& path);

// Tests replace the desktop by a recorder; an empty handler restores it.
void setHandler(std::function<bool(const QString&)> handler);

} // namespace DesktopOpener
