/*
 * Builds the settings record from SYSTEM.CFG. read only parses the file into a value record. load
 * also writes a missing checksum name back, selects the code page, installs a shipped language
 * file when none exists and takes texts from the language table. The address key table drives both
 * reading and effectiveValues, so the two follow the same order. The process-wide record is filled
 * once by LoadSystemSettings or replaced by ReloadSystemSettings, both under one mutex, and its
 * language table is then passed to setProcessLanguage.
 */
#include "SystemSettings.h"

#include "CodePage.h"
#include "FileNames.h"
#include "SettingRanges.h"
#include "TextRules.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSaveFile>

namespace {

struct AddressKey {
    const char* key;
    // Pointer to the MemoryMap member that the key fills, so a single loop can both read and list
    // every address.
    int MemoryMap::*field;
};

// "IM" is read last: its default follows the "Background Base" just read.
const AddressKey kAddressKeys[] = {
    { "PLU Base", &MemoryMap::PluBase },
    { "PLU Base Ext", &MemoryMap::PluBaseExt },
    { "Message Base", &MemoryMap::MessageBase },
    { "Label Format Base", &MemoryMap::LabelFormatBase },
    { "Background Base", &MemoryMap::BackgroundBase },
    { "24x24 Font", &MemoryMap::Font24x24 },
    { "24x24 Font Ext", &MemoryMap::Font24x24Ext },
    { "24x24 Index", &MemoryMap::Index24x24 },
    { "24x24 Index Ext", &MemoryMap::Index24x24Ext },
    { "LFZK", &MemoryMap::LFZK },
    { "LFZK Ext", &MemoryMap::LFZKExt },
    { "8x16 Font", &MemoryMap::Font8x16 },
    { "8x24 Font", &MemoryMap::Font8x24 },
    { "16x32 Font", &MemoryMap::Font16x32 },
};

// Added to the Background Base to give the IM default when the file has no IM key; a Background
// Base of 1000 gives 1096.
constexpr int kImAfterBackground = 96;

QByteArray bytes(bool value)
{
    return value ? QByteArray("1") : QByteArray("0");
}

// The shipped language file for a suffix, when the system ships one.
QString shippedLanguageFile(const QByteArray& suffix)
{
    if (LanguageTable::isChineseSuffix(suffix))
        return QStringLiteral(":/lang/tessra_cn.lng");
    if (TextRules::equalsNoCase(suffix, "_en"))
        return QStringLiteral(":/lang/tessra_en.lng");
    return {};
}

void installLanguageFile(const QString& path, const QByteArray& suffix)
{
    // An existing file is never overwritten, so a language file edited on disk keeps its edits.
    if (QFile::exists(path))
        return;
    const QString shipped = shippedLanguageFile(suffix);
    QFile source(shipped);
    // For a suffix with no shipped file, or a resource that cannot be opened, nothing is
    // installed.
    if (shipped.isEmpty() || !source.open(QIODevice::ReadOnly))
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no half-written language file.
    QSaveFile target(path);
    if (target.open(QIODevice::WriteOnly)) {
        target.write(source.readAll());
        target.commit();
    }
}

QByteArray defaultChecksumName(bool chinese)
{
    // The Chinese name is converted to GBK bytes so it matches the byte texts the settings file
    // holds.
    return chinese ? CodePage::textToGbk(u"条码校验和2") : QByteArray("Barcode chksum2");
}

} // namespace

SystemSettings SystemSettings::read(const QString& programFolder, std::shared_ptr<IniFile> file)
{
    SystemSettings s;
    s.ProgramFolder = programFolder;
    if (!s.ProgramFolder.endsWith(QLatin1Char('/')))
        s.ProgramFolder += QLatin1Char('/');
    // A file passed by the caller is used as it is; otherwise SYSTEM.CFG is looked up in the
    // folder, with the case of the name ignored.
    s.SettingsFile = file ? std::move(file) : std::make_shared<IniFile>(FileNames::findNoCase(s.ProgramFolder, QStringLiteral("SYSTEM.CFG")));
    const IniFile& ini = *s.SettingsFile;

    s.CompanyID = TextRules::asciiUpper(ini.readString("Version", "CompanyID"));

    // Each address keeps its MemoryMap default when its key is absent.
    for (const AddressKey& entry : kAddressKeys)
        s.Address.*entry.field = ini.readInteger("Address", entry.key, s.Address.*entry.field);
    s.Address.IM = ini.readInteger("Address", "IM", s.Address.BackgroundBase + kImAfterBackground);
    s.FontAreaBase = fontAreaBase(s.Address);
    s.FontAreaBaseExt = fontAreaBaseExt(s.Address);

    s.City = TextRules::asciiUpper(ini.readString("Language", "City", "NULL"));
    s.LanguageCode = TextRules::asciiUpper(ini.readString("Language", "Code", "Chinese"));
    s.LanguageSuffix = ini.readString("Language", "lngstr", "_en");
    s.Area = TextRules::asciiUpper(ini.readString("Language", "Area", "CHINA"));
    // From here on, Hong Kong is handled as Taiwan by everything that reads Area.
    if (s.Area == "HONGKONG")
        s.Area = "TAIWAN";
    s.FullCode = ini.readBool("Language", "isFullCode", false);
    s.FixedFontLib = ini.readBool("Language", "isFixedFontLib", false);
    s.FixedLFZK = ini.readBool("Language", "isFixedLFZK", false);
    s.CodePageOverride = ini.readString("Language", "CodePage");

    // Ranged values go through SettingRanges, so an out-of-range number gives the table default
    // rather than the file's value.
    s.DecimalPosition = SettingRanges::read(ini, "Decimal", "Position");
    s.LockTareFlag = ini.readBool("Default", "LockTareFlag", false);
    s.TaskTimer = ini.readBool("Default", "tasktimer", false);

    s.RetryDelay = SettingRanges::read(ini, "Comm", "Retry delay");
    s.BroadcastDelay = SettingRanges::read(ini, "Comm", "Broadcast delay");
    s.Clear64KDelay = SettingRanges::read(ini, "Comm", "Clear 64K delay");
    s.FlashDataDelay = SettingRanges::read(ini, "Comm", "Flash data delay");
    s.ParallelSessions = SettingRanges::read(ini, "Comm", "Parallel sessions");

    // Keys name1 to name43 fill slots 0 to 42.
    for (int i = 0; i < BarcodeElementCount; ++i)
        s.BarcodeElementNames[i] = ini.readString("Set BarCode Language", "name" + QByteArray::number(i + 1));
    // Only the last slot gets a default name here; other empty names stay empty.
    if (s.BarcodeElementNames[BarcodeElementCount - 1].isEmpty())
        s.BarcodeElementNames[BarcodeElementCount - 1] = defaultChecksumName(s.chineseLanguage());
    // LanguageCode was upper-cased when read, so 'South Africa' in the file also matches.
    s.AllBarcodeElementsEnabled = s.LanguageCode == "SOUTH AFRICA";
    s.BarcodeLengthMessage = ini.readString("Set BarCode Language", "SetBCodeMsg",
                                            CodePage::textToGbk(u"条码总长度超过%d位,请重新调整"));

    s.CertiStatus = ini.readString("WeightUnit", "CertiStatus", "0");
    s.UseMessage2 = ini.readBool("Default", "Use Message2", false);
    // The file name comes from the suffix and is found with case ignored; it may not exist yet,
    // and load installs it.
    s.LanguageFile = FileNames::findNoCase(s.ProgramFolder, LanguageTable::fileName(s.LanguageSuffix));
    return s;
}

void SystemSettings::takeLanguageTexts(const SystemSettings& from)
{
    Language = from.Language;
    AskRebuildFontText = from.AskRebuildFontText;
    FunctionDefaultTexts = from.FunctionDefaultTexts;
    MainCaption = from.MainCaption;
}

SystemSettings SystemSettings::load(const QString& programFolder)
{
    SystemSettings s = read(programFolder, nullptr);
    IniFile& ini = *s.SettingsFile;
    // Writes name43 back when it is missing or empty, so the file holds the checksum name for
    // later readers; read itself writes nothing.
    if (ini.readString("Set BarCode Language", "name43").isEmpty())
        ini.writeString("Set BarCode Language", "name43", defaultChecksumName(s.chineseLanguage()));
    // effectiveValues later reports the name of the code page selected here, not the raw override
    // text.
    CodePage::select(s.CodePageOverride, s.chineseLanguage());

    installLanguageFile(s.LanguageFile, s.LanguageSuffix);
    s.Language = std::make_shared<LanguageTable>(s.LanguageFile, s.LanguageSuffix);
    // Each rawText falls back to its own key, so a missing entry shows 'saskrebuildfnt' or
    // 'lngstr7' rather than an empty text.
    s.AskRebuildFontText = s.Language->rawText("Strings", "saskrebuildfnt", "saskrebuildfnt");
    for (int i = 0; i < FunctionDefaultTextCount; ++i) {
        const QByteArray key = "lngstr" + QByteArray::number(i);
        s.FunctionDefaultTexts[i] = s.Language->rawText("Strings", key, key);
    }
    // The function default texts have already been taken from the table before this call.
    s.Language->FillLanguageDefaults();
    s.MainCaption = s.Language->rawText("FerrumForm", "Caption", "TESSRA");
    return s;
}

QList<std::pair<QByteArray, QByteArray>> SystemSettings::effectiveValues() const
{
    QList<std::pair<QByteArray, QByteArray>> values;
    values.append({ "Version/CompanyID", CompanyID });
    // Uses the same table as read, so the listing follows load order.
    for (const AddressKey& entry : kAddressKeys)
        values.append({ QByteArray("Address/") + entry.key, QByteArray::number(Address.*entry.field) });
    values.append({ "Address/IM", QByteArray::number(Address.IM) });
    values.append({ "Language/City", City });
    values.append({ "Language/Code", LanguageCode });
    values.append({ "Language/lngstr", LanguageSuffix });
    values.append({ "Language/Area", Area });
    values.append({ "Language/isFullCode", bytes(FullCode) });
    values.append({ "Language/isFixedFontLib", bytes(FixedFontLib) });
    values.append({ "Language/isFixedLFZK", bytes(FixedLFZK) });
    values.append({ "Language/CodePage", CodePage::activeName() });
    values.append({ "Decimal/Position", QByteArray::number(DecimalPosition) });
    values.append({ "Default/LockTareFlag", bytes(LockTareFlag) });
    values.append({ "Default/tasktimer", bytes(TaskTimer) });
    values.append({ "Comm/Retry delay", QByteArray::number(RetryDelay) });
    values.append({ "Comm/Broadcast delay", QByteArray::number(BroadcastDelay) });
    values.append({ "Comm/Clear 64K delay", QByteArray::number(Clear64KDelay) });
    values.append({ "Comm/Flash data delay", QByteArray::number(FlashDataDelay) });
    values.append({ "Comm/Parallel sessions", QByteArray::number(ParallelSessions) });
    values.append({ "Set BarCode Language/SetBCodeMsg", BarcodeLengthMessage });
    values.append({ "WeightUnit/CertiStatus", CertiStatus });
    values.append({ "Default/Use Message2", bytes(UseMessage2) });
    return values;
}

namespace {
QMutex processSettingsMutex;
bool processSettingsLoaded = false;
} // namespace

SystemSettings& systemSettings()
{
    // A function-local static, built with the struct's defaults on first use and kept for the life
    // of the process.
    static SystemSettings settings;
    return settings;
}

void LoadSystemSettings(const QString& programFolder)
{
    {
        QMutexLocker lock(&processSettingsMutex);
        // The lock is released before the reload because ReloadSystemSettings takes the same
        // non-recursive mutex.
        if (processSettingsLoaded)
            return;
    }
    ReloadSystemSettings(programFolder);
}

void ReloadSystemSettings(const QString& programFolder)
{
    QMutexLocker lock(&processSettingsMutex);
    // Marked as loaded before loading, so any later LoadSystemSettings does nothing, even after a
    // reload from another folder.
    processSettingsLoaded = true;
    systemSettings() = SystemSettings::load(programFolder);
    setProcessLanguage(systemSettings().Language);
}
