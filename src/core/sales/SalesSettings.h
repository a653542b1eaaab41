#pragma once

#include "SalesDatabase.h"

#include <QByteArray>
#include <QString>

class IniFile;
struct RunSettings;
struct SystemSettings;
class TConfig;

// The settings the account upload and the sales database read, taken once per run from
// SYSTEM.CFG so the run sees one consistent set and tests can state theirs.
struct SalesSettings {
    static constexpr int DefaultKeepDays = 40;

    QString programFolder; // DB/ lives here; with a trailing separator
    QString workDirectory; // the account files; with a trailing separator
    int priceDecimals = 2; // [Decimal] Position
    int lfcodeLen = 6; // [PLU] LfcodeLen
    QByteArray companyId; // [Version] CompanyID, upper-case
    QByteArray languageCode = "CHINESE"; // [Language] Code, upper-case
    bool fullCode = false; // [Language] isFullCode
    // [Database] "Keep days": sales older than this many days are purged; 0 keeps every sale.
    int keepDays = DefaultKeepDays;
    // Who still waits for stored sales ([TCPIP] UseTCPIP, [Central]): the purge keeps theirs.
    SalesPurgeKeeps purgeKeeps;

    bool chineseNames() const { return languageCode == "CHINESE"; }
    QString databasePath() const { return programFolder + QStringLiteral("DB/TESSRA.db"); }
    QString departmentsPath() const { return programFolder + QStringLiteral("DB/DeptSet.db"); }

    static SalesSettings fromSettings(const SystemSettings& settings, const TConfig& config, const IniFile& file, const QString& workDirectory);
    static SalesSettings fromProcess();
    // The settings of a run: its snapshot of SYSTEM.CFG and its folders.
    static SalesSettings fromRun(const RunSettings& run);
};
