#pragma once

#include "SaleViews.h"

#include <QList>
#include <QString>

class IniFile;

// The column choice of the sale views, kept in "GrdFieldcfg.cfg" in the program folder: one
// section per window, one key per grid column, its component name + ".Visible", "1" or "0".
// A missing key leaves the column as designed; a column never offered in the choice keeps its
// designed visibility whatever the file says.
namespace GridFieldConfig {

inline constexpr char FileName[] = "GrdFieldcfg.cfg";

QList<bool> load(const IniFile& file, const SaleViewDefinition& view);
// Writes the offered columns of the view; false with file.lastError() when the file cannot be saved.
bool save(IniFile& file, const SaleViewDefinition& view, const QList<bool>& visible);

} // namespace GridFieldConfig
