#pragma once

#include <QString>

// What every program does before its first window or command: resolve the program folder,
// load SYSTEM.CFG into the process settings (repairing and completing it and the language file
// as a first start does), load the feature switches and rebuild the custom barcode from
// [Set BarCode], write the default users of a TURKEY installation and load the users (a store
// that could not be written or read leaves its reason in UserManager().lastError()). Returns the
// program folder. Each call takes the folder anew, replacing what an earlier call loaded, so
// tessra-cli commands can run one after another in one process (tests), each with a home of its
// own.
QString startProgram(const QString& homeArgument);
