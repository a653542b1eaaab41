/*
 * Builds SalesSettings either from the process's loaded configuration or from a run's snapshot of
 * SYSTEM.CFG. Both paths give the two folders a trailing slash and replace a negative "Keep days"
 * with the default. Both also take the purge keeps from the TCP/IP exchange switch and the central
 * store settings. fromRun starts from the struct's defaults and reads the lfcode length, keep days
 * and purge keeps only when the run carries a settings file.
 */
#include "SalesSettings.h"

#include "central/CentralSettings.h"

#include "config/IniFile.h"
#include "config/SystemSettings.h"
#include "config/TConfig.h"
#include "config/WorkDirectory.h"
#include "exchange/ExchangeSettings.h"
#include "workflow/RunSettings.h"

namespace {

QString withSeparator(QString folder)
{
    // An empty folder stays empty rather than becoming "/", so paths built on it, such as
    // "DB/TESSRA.db", stay relative.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

SalesPurgeKeeps purgeKeepsOf(const IniFile& file)
{
    SalesPurgeKeeps keeps;
    keeps.shopServer = ExchangeSettings::read(file).UseTCPIP;
    // With no central settings, centralTarget stays empty and the purge keeps nothing for a
    // central store.
    if (const std::optional<CentralSettings> central = CentralSettings::read(file))
        keeps.centralTarget = central->target();
    return keeps;
}

} // namespace

SalesSettings SalesSettings::fromSettings(const SystemSettings& settings, const TConfig& config, const IniFile& file, const QString& workDirectory)
{
    SalesSettings s;
    s.programFolder = withSeparator(settings.ProgramFolder);
    s.workDirectory = withSeparator(workDirectory);
    s.priceDecimals = settings.DecimalPosition;
    s.lfcodeLen = config.LfcodeLen;
    s.companyId = config.CompanyID;
    s.languageCode = settings.LanguageCode;
    s.fullCode = settings.FullCode;
    const int keepDays = file.readInteger("Database", "Keep days", DefaultKeepDays);
    // For example, "Keep days=-5" gives 40, while 0 passes through and keeps every sale.
    s.keepDays = keepDays < 0 ? DefaultKeepDays : keepDays;
    s.purgeKeeps = purgeKeepsOf(file);
    return s;
}

SalesSettings SalesSettings::fromRun(const RunSettings& run)
{
    SalesSettings s;
    const SystemSettings& settings = *run.system;
    s.programFolder = withSeparator(run.programFolder);
    s.workDirectory = withSeparator(run.workDirectory);
    s.priceDecimals = settings.DecimalPosition;
    // The program turns a CompanyID of "GREECE" into an empty one when it loads its settings.
    s.companyId = settings.CompanyID == "GREECE" ? QByteArray() : settings.CompanyID;
    s.languageCode = settings.LanguageCode;
    s.fullCode = settings.FullCode;
    // Without a settings file, lfcodeLen, keepDays and purgeKeeps keep the struct's defaults: 6,
    // 40 and nothing kept.
    if (settings.SettingsFile) {
        const IniFile& file = *settings.SettingsFile;
        s.lfcodeLen = file.readInteger("PLU", "LfcodeLen", s.lfcodeLen);
        const int keepDays = file.readInteger("Database", "Keep days", DefaultKeepDays);
        s.keepDays = keepDays < 0 ? DefaultKeepDays : keepDays;
        s.purgeKeeps = purgeKeepsOf(file);
    }
    return s;
}

SalesSettings SalesSettings::fromProcess()
{
    TConfig& config = GetConfig();
    return fromSettings(systemSettings(), config, config.file(), WorkDirectory::current());
}
