#pragma once

#include <QString>

class IniFile;

// The work directory: the user's PLU, label, message, update, hotkey and account files and the
// day's logs. SYSTEM.CFG [TESSRA] WorkDir when it names an existing directory, else the program
// folder. A Windows path ("C:\shop\data") names that folder inside the program folder, and so
// does a relative path; each part is matched without regard to letter case.
namespace WorkDirectory {

inline constexpr char Section[] = "TESSRA";
inline constexpr char Key[] = "WorkDir";

// With a trailing separator.
QString resolve(const IniFile* settings, const QString& programFolder);
// Of the process settings record.
QString current();

} // namespace WorkDirectory
