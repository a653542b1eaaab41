#pragma once

#include "ImportResult.h"
#include "ImportSettings.h"

#include <QString>

struct ImportControl;

// The change file of a watched PLU file: the lines of newFile that previousFile (its snapshot)
// does not have at the same line number, either because it differs there or because it is
// shorter. A missing file has no lines. The taken lines of a ".TXP" or ".TXU" file are written
// as they are; those of any other file are converted as foreign PLU lines. They go to
// "autowri.txm" in the work directory, which is written only when at least one line is (result
// lines above 0) and no line failed.
ImportResult ExtractChangedLines(const QString& newFile, const QString& previousFile, const ImportSettings& settings,
                                 ImportControl* control = nullptr);

inline constexpr char ChangeFileName[] = "autowri.txm";
