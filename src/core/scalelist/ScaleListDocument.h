#pragma once

#include "ScaleListError.h"
#include "ScaleRow.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <memory>

class IniFile;
class ScaleListModel;
class TMachineList;

// The scale list as the File menu handles it: the grid model, the machine list behind it and
// the current file, whose full path SYSTEM.CFG [Applition] SetIpConfig keeps from one save to
// the next start. It knows whether the grid differs from what was last opened or saved, so the
// window can mark a changed list and ask before the changes would be lost.
class ScaleListDocument
{
public:
    enum class SaveOutcome { Saved, NeedsName, Failed };

    inline static constexpr char SettingsSection[] = "Applition";
    inline static constexpr char SettingsKey[] = "SetIpConfig";
    inline static constexpr char SettingsErrorKey[] = "sScaleListSettingsError";

    ScaleListDocument(ScaleListModel& model, TMachineList& machines, std::shared_ptr<IniFile> settings);

    // Empties the grid and the machine list and forgets the current file.
    void New();
    // Loads a scale list (*.L32) or position (*.POS) file, which becomes the current file.
    // A file that is refused changes nothing (lastError()).
    bool Open(const QString& fileName, const QDateTime& now = QDateTime::currentDateTime());
    // Saves to the current file; NeedsName when there is none or it is a ".POS" file (ask for a
    // name and call SaveAs).
    SaveOutcome Save(const QDateTime& now = QDateTime::currentDateTime());
    // The name, made a full path, becomes the current file; then it is saved.
    bool SaveAs(const QString& fileName, const QDateTime& now = QDateTime::currentDateTime());

    QString currentFile() const { return FCurrentFile; }
    // The base caption, followed by "~[", the current file and "]" when the list has a file.
    QString caption(const QString& baseCaption) const;
    // The grid holds texts that are not in the current file (or, for a list never saved, any text).
    bool modified() const;
    ScaleListSnapshot snapshot() const;
    const ScaleListError& lastError() const { return FLastError; }

    // The file to load at start-up: the stored SetIpConfig when that file exists (a Windows path
    // "C:\..." or a relative one names a file in the program directory), else the language
    // file's path with the extension ".l32" when that exists, else none.
    static QString startupFile(const IniFile& settings, const QString& languageFile, const QString& programDirectory);
    // The file named by the first command-line argument, relative to the work directory;
    // empty when it does not exist.
    static QString commandLineFile(const QString& argument, const QString& workDirectory);

private:
    bool saveTo(const QString& fileName, const QDateTime& now);

    ScaleListModel& FModel;
    TMachineList& FMachines;
    std::shared_ptr<IniFile> FSettings;
    void markUnchanged();

    QString FCurrentFile;
    std::array<ScaleRow, ScaleListLayout::RowCount> FUnchangedRows;
    ScaleListError FLastError;
};
