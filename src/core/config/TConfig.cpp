/*
 * Loads the import settings and feature switches from a shared SYSTEM.CFG handle and repairs the
 * file as it goes. Most switches are first made to exist, with a default written when absent, and
 * only then read. The setters write through to the same file and update the kept field only on a
 * change. GetConfig creates one instance under a mutex from the process settings file, and
 * ReloadConfig replaces it, so a reference returned earlier does not survive a reload.
 */
#include "TConfig.h"

#include "SystemSettings.h"
#include "TextRules.h"

#include <QMutex>

TConfig::TConfig(std::shared_ptr<IniFile> file)
    : FFile(std::move(file))
{
    // Import settings come first, through the same function the import dialog calls later.
    ReloadImportSettings();

    IniFile& ini = *FFile;
    // The repair comes before the read, so the read sees the written default and older files gain
    // the key.
    ensureBoolWritten("Function", "IsTicketAlign");
    IsTicketAlign = ini.readBool("Function", "IsTicketAlign", false);
    CompanyID = TextRules::asciiUpper(ini.readString("Version", "CompanyID"));
    ensureBoolWritten("Function", "isShowIce");
    isShowIce = ini.readBool("Function", "isShowIce", false);
    ensureBoolWritten("Function", "isShowRecomdays");
    // Runs after the isShowRecomdays repair and before its read, so the read picks up the true
    // written here.
    if (CompanyID == "GREECE") {
        SetShowRecomdays(true);
        SetCompanyID({});
    }
    isShowRecomdays = ini.readBool("Function", "isShowRecomdays", false);
    // These switches are repaired only when their text is empty, so a non-numeric text is left as
    // written, while a missing key gets the given default.
    ensureStringWritten("Function", "IsConfirmMakeFont", true);
    IsConfirmMakeFont = ini.readBool("Function", "IsConfirmMakeFont", true);
    ensureStringWritten("Function", "isShowTraceCode", false);
    isShowTraceCode = ini.readBool("Function", "isShowTraceCode", false);
    ensureStringWritten("Function", "isShowCusHotKeyFun", false);
    isShowCusHotKeyFun = ini.readBool("Function", "isShowCusHotKeyFun", false);
    ensureStringWritten("Function", "isCalibrationRemind", false);
    isCalibrationRemind = ini.readBool("Function", "isCalibrationRemind", false);
    ensureBoolWritten("Function", "IsShowPT");
    IsShowPT = ini.readBool("Function", "IsShowPT", false);
    // These keys are read without repair and fall back to the member's initial value.
    LabelAppName = ini.readString("Version", "LabelAppName", LabelAppName);
    PluAppName = ini.readString("Version", "PluAppName", PluAppName);
    isShowDisDecPoint = ini.readBool("Function", "isShowDisDecPoint", isShowDisDecPoint);
}

void TConfig::ReloadImportSettings()
{
    IniFile& ini = *FFile;
    const char* import = "ImportPluSet";
    ChkHotKey = ini.readBool(import, "ChkHotKey", false);
    CboxHotKey = ini.readString(import, "CboxHotKey", "1");
    ChkPluName = ini.readBool(import, "ChkPluName", true);
    CboxPluName = ini.readString(import, "CboxPluName", "2");
    ChkLfCode = ini.readBool(import, "ChkLfCode", true);
    CboxLfcode = ini.readString(import, "CboxLfcode", "3");
    ChkCode = ini.readBool(import, "ChkCode", true);
    CboxCode = ini.readString(import, "CboxCode", "4");
    chkBarCode = ini.readBool(import, "chkBarCode", false);
    CboxBarCode = ini.readString(import, "CboxBarCode", "5");
    ChkUnitPrice = ini.readBool(import, "ChkUnitPrice", true);
    CboxUnitPrice = ini.readString(import, "CboxUnitPrice", "6");
    ChkDiv100 = ini.readBool(import, "ChkDiv100", true);
    ChkDiv1000 = ini.readBool(import, "ChkDiv1000", true);
    ChkWeightUnit = ini.readBool(import, "ChkWeightUnit", true);
    ChkDeptMent = ini.readBool(import, "ChkDeptMent", false);
    CboxDeptMent = ini.readString(import, "CboxDeptMent", "8");
    ChkTare = ini.readBool(import, "ChkTare", false);
    CboxTare = ini.readString(import, "CboxTare", "9");
    ChkShleftime = ini.readBool(import, "ChkShleftime", false);
    CboxShleftime = ini.readString(import, "CboxShleftime", "10");
    ChkTolerance = ini.readBool(import, "ChkTolerance", false);
    CboxTolerance = ini.readString(import, "CboxTolerance", "13");
    // CboxPluSep and CboxFixWeightUnit are read as numbers, while the other Cbox entries stay as
    // text.
    CboxPluSep = ini.readInteger(import, "CboxPluSep", 0);
    CboxWeightPos = ini.readString(import, "CboxWeightPos", "7");
    CboxFixWeightUnit = ini.readInteger(import, "CboxFixWeightUnit", 4);
    ChkFixWeightUnit = ini.readBool(import, "ChkFixWeightUnit", false);
    edtCustSep = ini.readString(import, "edtCustSep");

    LfcodeLen = ini.readInteger("PLU", "LfcodeLen", 6);
    PriceMaxdigit = ini.readInteger("PLU", "PriceMaxdigit", 8);
}

// A switch that reads as -1 (missing or not a number) is written as false.
bool TConfig::ensureBoolWritten(const char* section, const char* key)
{
    // Returns false when nothing needed writing, otherwise the result of writeBool.
    if (FFile->readInteger(section, key, -1) != -1)
        return false;
    return FFile->writeBool(section, key, false);
}

// A switch whose text is empty is written with its default.
bool TConfig::ensureStringWritten(const char* section, const char* key, bool value)
{
    if (!FFile->readString(section, key).isEmpty())
        return false;
    return FFile->writeBool(section, key, value);
}

void TConfig::SetCompanyID(const QByteArray& text)
{
    // The comparison is exact, so 'greece' against a kept 'GREECE' does write.
    if (text == CompanyID)
        return;
    FFile->writeString("Version", "CompanyID", text);
    CompanyID = text;
}

void TConfig::SetShowRecomdays(bool flag)
{
    if (flag == isShowRecomdays)
        return;
    FFile->writeBool("Function", "isShowRecomdays", flag);
    isShowRecomdays = flag;
}

namespace {

QMutex configCreation;
std::unique_ptr<TConfig> configInstance;

std::unique_ptr<TConfig> configOfProcess()
{
    // Reuses the settings record's handle, so TConfig and SystemSettings share writes. Before the
    // settings are loaded there is no handle, and a new one is opened on SYSTEM.CFG by its exact
    // name in ProgramFolder.
    std::shared_ptr<IniFile> file = systemSettings().SettingsFile;
    if (!file)
        file = std::make_shared<IniFile>(systemSettings().ProgramFolder + QStringLiteral("SYSTEM.CFG"));
    return std::make_unique<TConfig>(std::move(file));
}

} // namespace

TConfig& GetConfig()
{
    QMutexLocker lock(&configCreation);
    if (!configInstance)
        configInstance = configOfProcess();
    return *configInstance;
}

void ReloadConfig()
{
    QMutexLocker lock(&configCreation);
    configInstance = configOfProcess();
}
