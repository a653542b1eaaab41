/*
 * Works out the work directory from the settings' WorkDir entry. The entry is trimmed and
 * converted from the code page, backslashes become slashes and a drive prefix is dropped. An
 * absolute path is used as it stands if it exists; otherwise it is followed part by part without
 * regard to case, from the root for an absolute path or from the program folder for any other. A
 * result that is not an existing directory falls back to the program folder.
 */
#include "WorkDirectory.h"

#include "CodePage.h"
#include "FileNames.h"
#include "IniFile.h"
#include "ProgramFolder.h"
#include "SystemSettings.h"
#include "TextRules.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString withSeparator(QString folder)
{
    // Every result ends in exactly one "/".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Follows the path part by part from base, each part matched without regard to case.
QString followNoCase(const QString& base, const QString& path)
{
    QString folder = base;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        folder = FileNames::findNoCase(folder, part);
    return folder;
}

} // namespace

namespace WorkDirectory {

QString resolve(const IniFile* settings, const QString& programFolder)
{
    const QString fallback = withSeparator(programFolder);
    if (!settings)
        return fallback;
    QString text = CodePage::toText(TextRules::trimmed(settings->readString(Section, Key)));
    if (text.isEmpty())
        return fallback;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // For example, "C:\shop\data" becomes "/shop/data" with driveRoot set. It is therefore
    // followed from the program folder, not from the root.
    const bool driveRoot = text.size() >= 2 && text[0].isLetter() && text[1] == QLatin1Char(':');
    if (driveRoot)
        text.remove(0, 2);
    QString folder;
    if (!driveRoot && QDir::isAbsolutePath(text))
        folder = QFileInfo::exists(text) ? text : followNoCase(QStringLiteral("/"), text);
    else
        folder = followNoCase(programFolder, text);
    // cleanPath drops "." and ".." parts and doubled separators before the separator is added.
    return QFileInfo(folder).isDir() ? withSeparator(QDir::cleanPath(folder)) : fallback;
}

QString current()
{
    const SystemSettings& settings = systemSettings();
    const QString programFolder = settings.ProgramFolder.isEmpty() ? ProgramFolder::path() : settings.ProgramFolder;
    return resolve(settings.SettingsFile.get(), programFolder);
}

} // namespace WorkDirectory
