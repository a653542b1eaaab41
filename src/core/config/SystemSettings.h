#pragma once

#include "IniFile.h"
#include "LanguageTable.h"
#include "MemoryMap.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <utility>

// The process-wide settings record, filled from SYSTEM.CFG before any window exists.
// Text values are bytes of the legacy code page as the file holds them.
struct SystemSettings {
    static constexpr int BarcodeElementCount = 43;
    static constexpr int FunctionDefaultTextCount = 60;

    QString ProgramFolder; // with a trailing separator
    QByteArray CompanyID; // upper-case
    MemoryMap Address;
    FontAreaTable FontAreaBase = emptyFontAreaTable();
    FontAreaTable FontAreaBaseExt = emptyFontAreaTable();
    QByteArray City = "NULL"; // upper-case
    QByteArray LanguageCode = "CHINESE"; // upper-case
    QByteArray LanguageSuffix = "_en"; // as written
    QByteArray Area = "CHINA"; // upper-case, "HONGKONG" read as "TAIWAN"
    QByteArray CodePageOverride; // [Language] "CodePage"
    bool FullCode = false;
    bool FixedFontLib = false;
    bool FixedLFZK = false;
    int DecimalPosition = 2; // 0..2
    bool LockTareFlag = false;
    bool TaskTimer = false;
    bool UseMessage2 = false;
    int RetryDelay = 800;
    int BroadcastDelay = 50;
    int Clear64KDelay = 4000;
    int FlashDataDelay = 8000;
    // [Comm] "Parallel sessions": how many IP scales a run serves at once (1: one after another).
    int ParallelSessions = 8;
    // [Set BarCode Language] "name1".."name43" as read; an empty one keeps the built-in name.
    std::array<QByteArray, BarcodeElementCount> BarcodeElementNames;
    bool AllBarcodeElementsEnabled = false; // [Language] Code "SOUTH AFRICA"
    QByteArray BarcodeLengthMessage;
    QByteArray CertiStatus = "0";
    QString LanguageFile;
    QByteArray AskRebuildFontText;
    std::array<QByteArray, FunctionDefaultTextCount> FunctionDefaultTexts;
    QByteArray MainCaption = "TESSRA";

    std::shared_ptr<IniFile> SettingsFile; // SYSTEM.CFG, shared by every reader and writer
    std::shared_ptr<LanguageTable> Language;

    // Reads the folder's SYSTEM.CFG, writes its repairs, installs and completes the language file.
    static SystemSettings load(const QString& programFolder);
    // The values of the settings file alone (the folder's SYSTEM.CFG when file is null): nothing
    // is written and no language file is read; the language's texts stay empty.
    static SystemSettings read(const QString& programFolder, std::shared_ptr<IniFile> file);
    // The language table and the texts taken from it, from another record.
    void takeLanguageTexts(const SystemSettings& from);

    bool chineseLanguage() const { return LanguageTable::isChineseSuffix(LanguageSuffix); }
    // Every value read from SYSTEM.CFG as "Section/Key" and its effective value, in load order
    // (the barcode element names excepted: their effective names belong to the element table).
    QList<std::pair<QByteArray, QByteArray>> effectiveValues() const;
};

// Fills the process-wide record once; a second call does nothing.
void LoadSystemSettings(const QString& programFolder);
// Fills the process-wide record anew from another program folder (tessra-cli commands run in one
// process for tests, each with a home of its own). Not while a run reads it.
void ReloadSystemSettings(const QString& programFolder);
// The process-wide record (defaults until LoadSystemSettings has run). Runs do not read it: they
// take the settings of their own (RunSettings) when they start.
SystemSettings& systemSettings();
