/*
 * Tries the exact name first, at the cost of one lookup. Only then does it list the folder,
 * including subfolders and hidden entries, for a match regardless of ASCII case. The first match
 * in the listing's order wins.
 */
#include "FileNames.h"

#include <QDir>
#include <QFileInfo>

namespace FileNames {

QString findNoCase(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    const QString exact = dir.filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return exact;
}

} // namespace FileNames
