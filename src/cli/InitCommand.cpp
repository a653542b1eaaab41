/*
 * Prints where the home folder, settings file, language file and work folder are. It then exits
 * with failure, showing the last error, only when the settings file is not readable; the four
 * paths are printed either way.
 */
#include "InitCommand.h"

#include "config/SystemSettings.h"
#include "config/WorkDirectory.h"

#include <QDir>

int InitCommand::execute(const CommandLine&, Console& console)
{
    const SystemSettings& settings = systemSettings();
    console.out << "home folder: " << QDir::toNativeSeparators(settings.ProgramFolder) << '\n';
    console.out << "settings: " << QDir::toNativeSeparators(settings.SettingsFile->path()) << '\n';
    console.out << "language file: " << QDir::toNativeSeparators(settings.LanguageFile) << '\n';
    console.out << "work folder: " << QDir::toNativeSeparators(WorkDirectory::current()) << '\n';
    if (!settings.SettingsFile->readable()) {
        console.err << "tessra-cli init: " << settings.SettingsFile->lastError() << '\n';
        return ExitCode::Failed;
    }
    return ExitCode::Done;
}
