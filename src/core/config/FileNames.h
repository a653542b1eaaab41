#pragma once

#include <QString>

namespace FileNames {

// The path of name in folder, matching an existing file without regard to ASCII case
// (names in lists and cells were often written on Windows). When no file matches, the name
// as given.
QString findNoCase(const QString& folder, const QString& name);

} // namespace FileNames
