#include "TConfig.h"

#include "SystemSettings.h"
#include "TextRules.h"

#include <QMutex>

TConfig::TConfig(std::shared_ptr<IniFile> file)
    : FFile(std::move(file))
{
    IniFile& ini = *FFile;
    const char* import = "ImportPluSet";
    ChkHotKey = ini.readBool(import, "ChkHotKey", ChkHotKey);
    CboxHotKey = ini.readString(import, "CboxHotKey", CboxHotKey);
    ChkPluName = ini.readBool(import, "ChkPluName", ChkPluName);
    CboxPluName = ini.readString(import, "CboxPluName", CboxPluName);
    ChkLfCode = ini.readBool(import, "ChkLfCode", ChkLfCode);
    CboxLfcode = ini.readString(import, "CboxLfcode", CboxLfcode);
    ChkCode = ini.readBool(import, "ChkCode", ChkCode);
    CboxCode = ini.readString(import, "CboxCode", CboxCode);
    chkBarCode = ini.readBool(import, "chkBarCode", chkBarCode);
    CboxBarCode = ini.readString(import, "CboxBarCode", CboxBarCode);
    ChkUnitPrice = ini.readBool(import, "ChkUnitPrice", ChkUnitPrice);
    CboxUnitPrice = ini.readString(import, "CboxUnitPrice", CboxUnitPrice);
    ChkDiv100 = ini.readBool(import, "ChkDiv100", ChkDiv100);
    ChkDiv1000 = ini.readBool(import, "ChkDiv1000", ChkDiv1000);
    ChkWeightUnit = ini.readBool(import, "ChkWeightUnit", ChkWeightUnit);
    ChkDeptMent = ini.readBool(import, "ChkDeptMent", ChkDeptMent);
    CboxDeptMent = ini.readString(import, "CboxDeptMent", CboxDeptMent);
    ChkTare = ini.readBool(import, "ChkTare", ChkTare);
    CboxTare = ini.readString(import, "CboxTare", CboxTare);
    ChkShleftime = ini.readBool(import, "ChkShleftime", ChkShleftime);
    CboxShleftime = ini.readString(import, "CboxShleftime", CboxShleftime);
    ChkTolerance = ini.readBool(import, "ChkTolerance", ChkTolerance);
    CboxTolerance = ini.readString(import, "CboxTolerance", CboxTolerance);
    CboxPluSep = ini.readInteger(import, "CboxPluSep", CboxPluSep);
    CboxWeightPos = ini.readString(import, "CboxWeightPos", CboxWeightPos);
    CboxFixWeightUnit = ini.readInteger(import, "CboxFixWeightUnit", CboxFixWeightUnit);
    ChkFixWeightUnit = ini.readBool(import, "ChkFixWeightUnit", ChkFixWeightUnit);
    edtCustSep = ini.readString(import, "edtCustSep");

    LfcodeLen = ini.readInteger("PLU", "LfcodeLen", LfcodeLen);
    PriceMaxdigit = ini.readInteger("PLU", "PriceMaxdigit", PriceMaxdigit);

    ensureBoolWritten("Function", "IsTicketAlign");
    IsTicketAlign = ini.readBool("Function", "IsTicketAlign", false);
    CompanyID = TextRules::asciiUpper(ini.readString("Version", "CompanyID"));
    ensureBoolWritten("Function", "isShowIce");
    isShowIce = ini.readBool("Function", "isShowIce", false);
    ensureBoolWritten("Function", "isShowRecomdays");
    if (CompanyID == "GREECE") {
        SetShowRecomdays(true);
        SetCompanyID({});
    }
    isShowRecomdays = ini.readBool("Function", "isShowRecomdays", false);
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
    LabelAppName = ini.readString("Version", "LabelAppName", LabelAppName);
    PluAppName = ini.readString("Version", "PluAppName", PluAppName);
    isShowDisDecPoint = ini.readBool("Function", "isShowDisDecPoint", isShowDisDecPoint);
}

// A switch that reads as -1 (missing or not a number) is written as false.
bool TConfig::ensureBoolWritten(const char* section, const char* key)
{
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

TConfig& GetConfig()
{
    static QMutex creation;
    static std::unique_ptr<TConfig> instance;
    QMutexLocker lock(&creation);
    if (!instance) {
        std::shared_ptr<IniFile> file = systemSettings().SettingsFile;
        if (!file)
            file = std::make_shared<IniFile>(systemSettings().ProgramFolder + QStringLiteral("SYSTEM.CFG"));
        instance = std::make_unique<TConfig>(std::move(file));
    }
    return *instance;
}
