#pragma once

#include "IniFile.h"

#include <QByteArray>

#include <memory>

// The PLU import settings and the feature switches of SYSTEM.CFG, loaded once and kept for the
// run. Loading repairs the file: switches that older files lack are written with their defaults,
// and a CompanyID of "GREECE" turns into isShowRecomdays=1 with an empty CompanyID.
class TConfig
{
public:
    explicit TConfig(std::shared_ptr<IniFile> file);

    // [ImportPluSet]
    bool ChkHotKey = false;
    QByteArray CboxHotKey = "1";
    bool ChkPluName = true;
    QByteArray CboxPluName = "2";
    bool ChkLfCode = true;
    QByteArray CboxLfcode = "3";
    bool ChkCode = true;
    QByteArray CboxCode = "4";
    bool chkBarCode = false;
    QByteArray CboxBarCode = "5";
    bool ChkUnitPrice = true;
    QByteArray CboxUnitPrice = "6";
    bool ChkDiv100 = true;
    bool ChkDiv1000 = true;
    bool ChkWeightUnit = true;
    bool ChkDeptMent = false;
    QByteArray CboxDeptMent = "8";
    bool ChkTare = false;
    QByteArray CboxTare = "9";
    bool ChkShleftime = false;
    QByteArray CboxShleftime = "10";
    bool ChkTolerance = false;
    QByteArray CboxTolerance = "13";
    int CboxPluSep = 0;
    QByteArray CboxWeightPos = "7";
    int CboxFixWeightUnit = 4;
    bool ChkFixWeightUnit = false;
    QByteArray edtCustSep;
    // [PLU]
    int LfcodeLen = 6;
    int PriceMaxdigit = 8;
    // [Function] and [Version]
    bool IsTicketAlign = false;
    QByteArray CompanyID; // upper-case
    bool isShowIce = false;
    bool isShowRecomdays = false;
    bool IsConfirmMakeFont = true;
    bool isShowTraceCode = false;
    bool isShowCusHotKeyFun = false;
    bool isCalibrationRemind = false;
    bool IsShowPT = false;
    QByteArray LabelAppName = "NORLabel.exe";
    QByteArray PluAppName = "NORPLU.exe";
    bool isShowDisDecPoint = true;

    // Reads [ImportPluSet] and [PLU] again, after the import settings dialog has written them.
    void ReloadImportSettings();

    // Each writes its key and keeps the value, only when it differs from the kept one.
    void SetCompanyID(const QByteArray& text);
    void SetShowRecomdays(bool flag);

    IniFile& file() { return *FFile; }

private:
    bool ensureBoolWritten(const char* section, const char* key);
    bool ensureStringWritten(const char* section, const char* key, bool value);

    std::shared_ptr<IniFile> FFile;
};

// The single instance, created and loaded on the first call from the process settings file.
TConfig& GetConfig();
// Loads the single instance anew from the process settings file (after ReloadSystemSettings).
void ReloadConfig();
