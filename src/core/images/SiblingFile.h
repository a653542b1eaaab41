#pragma once

#include <QString>

// Files that belong to a PLU file: same folder, same base name, another extension.
namespace SiblingFile {

// The existing file with that extension (matched without regard to case), else the path with the
// extension in the case given.
QString withExtension(const QString& path, const QString& extension);

} // namespace SiblingFile
