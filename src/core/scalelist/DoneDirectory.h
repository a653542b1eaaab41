#pragma once

#include "ScaleListError.h"

#include <QString>

// The done directory "bak" in the program directory: files a machine's task has sent are moved
// there from the work directory, under the same name, over any older file of that name.
namespace DoneDirectory {

inline constexpr char CopyErrorKey[] = "sMoveToBakCopyError";
inline constexpr char SourceChangedKey[] = "sMoveToBakSourceChanged";
inline constexpr char DeleteErrorKey[] = "sMoveToBakDeleteError";

QString path(const QString& programDirectory);
bool ensureExists(const QString& programDirectory);

// Moves the file named fileName (found in workDirectory without regard to case). The file is
// copied whole, the copy is read back and compared, and only then is the original deleted; a
// file that changed while it was copied (a new one written by another program) is kept. On any
// failure the original stays where it was and error says why. A file that already is in the
// done directory (the work directory being "bak" itself) stays as it is.
bool moveFile(const QString& workDirectory, const QString& fileName, const QString& programDirectory,
              ScaleListError* error = nullptr);

} // namespace DoneDirectory
