#pragma once

#include "IniFile.h"

#include <QByteArray>

// The font every dialog applies to its controls, from SYSTEM.CFG [Font Option].
struct FormFont {
    QByteArray name;
    int size = 0;
    int charset = 1;
};

// Dialogs: defaults "Arial", 9, 1; the stored size is used only when size <= 0.
FormFont readFormFont(const IniFile& settings, int size);
// The main window: defaults "MS Sans Serif", 10, 1.
FormFont readMainWindowFont(const IniFile& settings);
void writeMainWindowFont(IniFile& settings, const FormFont& font);
