/*
 * Ties the grid model, the machine list and the settings file into the File menu actions. Open
 * loads through the machine list and refills the model; a save copies the model into the machine
 * list before writing. Each success copies the grid rows as the unchanged state that modified
 * compares against. The static helpers pick a file to load from the stored setting, the language
 * file or a command-line argument.
 */
#include "ScaleListDocument.h"

#include "FileCellRules.h"
#include "ScaleListModel.h"
#include "TMachineList.h"
#include "config/CodePage.h"
#include "config/FileNames.h"
#include "config/IniFile.h"
#include "config/TextRules.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A path as SYSTEM.CFG or a command line holds it: "C:\lists\shop.L32" is lists/shop.L32 in
// the base folder, a relative path is taken there too; the file name ignores letter case.
QString resolvePath(QString text, const QString& baseFolder)
{
    // Backslashes become slashes first, so a Windows path works on any platform.
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A drive letter and the slashes after it are dropped: "C:\lists\shop.L32" becomes the
    // relative "lists/shop.L32", which is then taken in the base folder.
    if (text.size() >= 2 && text[0].isLetter() && text[1] == QLatin1Char(':')) {
        text.remove(0, 2);
        while (text.startsWith(QLatin1Char('/')))
            text.remove(0, 1);
    }
    const QFileInfo info(QDir::isAbsolutePath(text) ? text : QDir(baseFolder).filePath(text));
    // Only the last part is matched without regard to case; the folder must exist as spelled.
    return FileNames::findNoCase(info.path(), info.fileName());
}

} // namespace

ScaleListDocument::ScaleListDocument(ScaleListModel& model, TMachineList& machines, std::shared_ptr<IniFile> settings)
    : FModel(model)
    , FMachines(machines)
    , FSettings(std::move(settings))
{
}

void ScaleListDocument::New()
{
    FModel.Clear();
    FMachines.Clear();
    FCurrentFile.clear();
    markUnchanged();
}

bool ScaleListDocument::Open(const QString& fileName, const QDateTime& now)
{
    // The model is reloaded only after the machine list has accepted the file.
    if (!FMachines.Load(fileName, now)) {
        FLastError = FMachines.lastError();
        return false;
    }
    FModel.LoadFrom(FMachines);
    FCurrentFile = fileName;
    markUnchanged();
    FLastError = {};
    return true;
}

ScaleListDocument::SaveOutcome ScaleListDocument::Save(const QDateTime& now)
{
    // Save never overwrites a ".POS" file; it needs SaveAs with a list name.
    if (FCurrentFile.isEmpty() || FileCellRules::hasExtension(FCurrentFile, u".POS"))
        return SaveOutcome::NeedsName;
    return saveTo(FCurrentFile, now) ? SaveOutcome::Saved : SaveOutcome::Failed;
}

bool ScaleListDocument::SaveAs(const QString& fileName, const QDateTime& now)
{
    // Set before saving, so after a failed SaveAs the new name is still current.
    FCurrentFile = QFileInfo(fileName).absoluteFilePath();
    return saveTo(FCurrentFile, now);
}

bool ScaleListDocument::saveTo(const QString& fileName, const QDateTime& now)
{
    // The grid is copied into the machine list, with the save time, before the list is written.
    FModel.StoreTo(FMachines, now);
    if (!FMachines.Save(fileName)) {
        FLastError = FMachines.lastError();
        return false;
    }
    markUnchanged();
    // The file is already written and marked unchanged at this point, so a false result from this
    // step means only that the SetIpConfig path was not stored.
    if (FSettings && !FSettings->writeString(SettingsSection, SettingsKey, CodePage::fromText(fileName))) {
        FLastError = ScaleListError { FSettings->path(), 0, SettingsErrorKey, FSettings->lastError() };
        return false;
    }
    FLastError = {};
    return true;
}

QString ScaleListDocument::caption(const QString& baseCaption) const
{
    if (FCurrentFile.isEmpty())
        return baseCaption;
    return baseCaption + QStringLiteral("~[") + QDir::toNativeSeparators(FCurrentFile) + QLatin1Char(']');
}

bool ScaleListDocument::modified() const
{
    // Compares every row with the copy taken at the last New, open or save.
    return FModel.rows() != FUnchangedRows;
}

void ScaleListDocument::markUnchanged()
{
    FUnchangedRows = FModel.rows();
}

ScaleListSnapshot ScaleListDocument::snapshot() const
{
    ScaleListSnapshot result;
    result.FileName = FCurrentFile;
    result.Rows = FModel.rows();
    result.PerScaleFiles = FMachines.perScaleFiles();
    result.ProgramDirectory = FMachines.programDirectory();
    return result;
}

QString ScaleListDocument::startupFile(const IniFile& settings, const QString& languageFile, const QString& programDirectory)
{
    // The setting is trimmed first; an empty one goes straight to the language file.
    const QByteArray stored = TextRules::trimmed(settings.readString(SettingsSection, SettingsKey));
    if (!stored.isEmpty()) {
        const QString path = resolvePath(CodePage::toText(stored), programDirectory);
        if (QFileInfo(path).isFile())
            return path;
    }
    if (languageFile.isEmpty())
        return {};
    const QFileInfo language(languageFile);
    // completeBaseName keeps inner dots: "lang/Eng.v2.lng" looks for "Eng.v2.l32" in "lang", in
    // any letter case.
    const QString listName = language.completeBaseName() + QStringLiteral(".l32");
    const QString path = FileNames::findNoCase(language.path(), listName);
    return QFileInfo(path).isFile() ? path : QString();
}

QString ScaleListDocument::commandLineFile(const QString& argument, const QString& workDirectory)
{
    // A blank argument names no file.
    if (argument.trimmed().isEmpty())
        return {};
    const QString path = resolvePath(argument, workDirectory);
    return QFileInfo(path).isFile() ? path : QString();
}
