#pragma once

#include "import/ImportSettings.h"

#include <QString>

#include <functional>
#include <optional>

// The watch on an update file that another program of the shop rewrites: each change becomes a
// change file "autowri.txm" in the work directory holding the lines that changed, for the
// automatic PLU update.
//
// A snapshot "autoplusv.txu" of the file as last seen is kept beside it, with the file's
// modification time, so an untouched file is recognised by its time alone. A line of the file
// counts as changed when the snapshot's line of the same number differs or is missing: a line
// appended gives exactly that line, while a line deleted in the middle shifts every later line,
// so all of them count. ".TXP" and ".TXU" files give their lines as they are; any other file is
// converted through the PLU text import.

inline constexpr char UpdateSnapshotName[] = "autoplusv.txu";

// Asked when the import settings do not read a foreign file: the settings saved for it, or
// nothing when the operator gave up (or no one can be asked).
using AskImportSettings = std::function<std::optional<ImportSettings>(const QString& file)>;

// Checks the file name in settings.workDirectory (letter case ignored). True when the file
// changed and a change file was written, or when it was first seen (the change file then holds
// all of it). False when the file is missing, unchanged, or could not be turned into a change
// file: then the snapshot stays as it was, so the next check tries again and no change is lost.
bool CheckUpdateFileChange(const QString& name, const ImportSettings& settings, const AskImportSettings& ask = {});
