/*
 * Builds one run's settings from a snapshot of the folder's SYSTEM.CFG, with the language texts
 * taken from the process settings.
 */
#include "RunSettings.h"

#include "config/FileNames.h"
#include "config/IniFile.h"
#include "config/ProgramFolder.h"
#include "config/WorkDirectory.h"
#include "function/BarcodeElementTable.h"

RunSettings RunSettings::read(const QString& programFolder, const SystemSettings& language)
{
    RunSettings run;
    run.programFolder = programFolder;
    // Gives the trailing separator the header promises; for example "/opt/p" becomes "/opt/p/".
    if (!run.programFolder.endsWith(QLatin1Char('/')))
        run.programFolder += QLatin1Char('/');
    const std::shared_ptr<IniFile> file = IniFile::snapshot(FileNames::findNoCase(run.programFolder, QStringLiteral("SYSTEM.CFG")));
    auto system = std::make_shared<SystemSettings>(SystemSettings::read(run.programFolder, file));
    system->takeLanguageTexts(language);
    run.workDirectory = WorkDirectory::resolve(file.get(), run.programFolder);
    run.link = LinkSettings::read(file.get());
    // Taken as read here; ScaleWorkflow::run bounds it to 1..MaxSessions where it is used.
    run.sessions = system->ParallelSessions;
    run.customBarcode = TCustomBarcode::fromIni(*file, "Set BarCode", BarcodeElementTable::fromSettings(*system));
    run.system = std::move(system);
    return run;
}

RunSettings RunSettings::ofProcess()
{
    const SystemSettings& process = systemSettings();
    // An empty ProgramFolder falls back to the process's own folder. The process settings always
    // supply the language.
    return read(process.ProgramFolder.isEmpty() ? ProgramFolder::path() : process.ProgramFolder, process);
}
