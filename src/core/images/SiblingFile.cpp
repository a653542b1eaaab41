/*
 * Builds the sibling name from the complete base name, so "a.b.PLU" with "MSG" gives "a.b.MSG",
 * then looks it up without regard to case.
 */
#include "SiblingFile.h"

#include "config/FileNames.h"

#include <QFileInfo>

namespace SiblingFile {

QString withExtension(const QString& path, const QString& extension)
{
    const QFileInfo info(path);
    const QString name = info.completeBaseName() + QLatin1Char('.') + extension;
    return FileNames::findNoCase(info.path(), name);
}

} // namespace SiblingFile
