#pragma once

#include <QIcon>

// The program's picture (a label scale), for the windows and the tray icon.
QIcon programIcon();
