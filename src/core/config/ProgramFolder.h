#pragma once

#include <QString>

// The program folder ("home"): SYSTEM.CFG, the language files, the scale images, font lists,
// "bak" and "DB". It is the --home argument when given, else the TESSRA_HOME environment
// variable, else the folder of the executable.
namespace ProgramFolder {

// Resolves and remembers the folder for the process; creates it when missing.
// Returns the folder with a trailing separator.
QString resolve(const QString& homeArgument);

// The folder resolved last (the executable's folder before any resolve), with a trailing separator.
QString path();

// Takes "--home DIR" or "--home=DIR" out of an argument list and returns DIR (empty when absent).
QString takeHomeArgument(QStringList& arguments);

} // namespace ProgramFolder
