/*
 * Collects notes about start-up as language keys with their arguments and turns them into text
 * only when notes() or problems() is called. Callers use it in two steps. inspect runs on the raw
 * SYSTEM.CFG and the language file it names, before the loader repairs them. checkSettingValues
 * runs after loading, on the settings the program then uses, and walks a fixed table of integer
 * keys against SettingRanges. problems() is notes() without the two first-start keys.
 */
#include "StartupReport.h"

#include "LangFormat.h"

#include "config/CodePage.h"
#include "config/FileNames.h"
#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "config/SettingRanges.h"
#include "config/TextRules.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A SYSTEM.CFG key given as Latin-1 literals; the same literals go to the settings reader and,
// converted, into the note's arguments.
struct IntegerSetting {
    const char* section;
    const char* key;
};

// The integer and boolean keys the program reads at start-up and whose defaults it falls back on.
const IntegerSetting kStartupIntegers[] = {
    { "Address", "PLU Base" },
    { "Address", "PLU Base Ext" },
    { "Address", "Message Base" },
    { "Address", "Label Format Base" },
    { "Address", "Background Base" },
    { "Address", "24x24 Font" },
    { "Address", "24x24 Font Ext" },
    { "Address", "24x24 Index" },
    { "Address", "24x24 Index Ext" },
    { "Address", "LFZK" },
    { "Address", "LFZK Ext" },
    { "Address", "8x16 Font" },
    { "Address", "8x24 Font" },
    { "Address", "16x32 Font" },
    { "Address", "IM" },
    { "Language", "isFullCode" },
    { "Language", "isFixedFontLib" },
    { "Language", "isFixedLFZK" },
    { "Decimal", "Position" },
    { "Default", "LockTareFlag" },
    { "Default", "tasktimer" },
    { "Default", "Use Message2" },
    { "Comm", "Retry delay" },
    { "Comm", "Broadcast delay" },
    { "Comm", "Clear 64K delay" },
    { "Comm", "Flash data delay" },
    { "Comm", "Mode" },
    { "Comm", "Port" },
    { "Comm", "BaudRate" },
    { "Profile", "Serial No" },
    { "Font Option", "FontSize" },
    { "Font Option", "FontCharset" },
    { "TESSRA", "FilterPLUChk" },
};

// The sections a settings file of the program may hold; a file with none of them is not one.
const char* const kKnownSections[] = {
    "Version", "Address", "Language", "Decimal", "Default", "Comm", "Profile", "TESSRA", "FERRUM", "Font Option",
    "Set BarCode Language", "Set BarCode", "SetDefaultBarCode", "WeightUnit", "ImportPluSet", "PLU", "Function",
    "Schedule", "TCPIP", "FTP", "External Program", "Applition", "Application", "ChoiceDownLoad", "Scale Font",
    "User Weight Unit", "WeightIDSet", "LabelEditor",
};

// Stops at the first listed section found; sectionExists matches names regardless of ASCII case
// and surrounding spaces.
bool holdsKnownSection(const IniFile& settings)
{
    for (const char* section : kKnownSections) {
        if (settings.sectionExists(section))
            return true;
    }
    return false;
}

// Paths in notes use the platform's separators, backslashes on Windows.
QString fileText(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

StartupReport StartupReport::inspect(const QString& programFolder)
{
    StartupReport report;
    const QString settingsPath = FileNames::findNoCase(programFolder, QStringLiteral("SYSTEM.CFG"));
    const QFileInfo settingsInfo(settingsPath);
    // Stays "_en" when SYSTEM.CFG is missing or unreadable, so the language file checked is then
    // the one LanguageTable names for "_en".
    QByteArray suffix = "_en";

    if (!settingsInfo.exists()) {
        report.add("sSettingsFileMissing", { fileText(settingsPath) });
    } else {
        // The settings file is read as the settings record reads it: a folder, a pipe, a file far
        // too large or one that is no text is refused (and never written to).
        const IniFile settings(settingsPath);
        // Asked before readable(); both answers come from the same loaded IniFile.
        const bool known = holdsKnownSection(settings);
        if (!settings.readable()) {
            report.add("sSettingsFileUnreadable", { fileText(settingsPath), settings.lastError() });
        } else {
            // An empty SYSTEM.CFG (size 0) gets no note; only a file with content but none of the
            // known sections is called not a settings file.
            if (settingsInfo.size() > 0 && !known)
                report.add("sSettingsFileNoSection", { fileText(settingsPath) });
            // The language suffix is [Language] "lngstr", or "_en" when that key is absent.
            suffix = settings.readString("Language", "lngstr", "_en");
        }
    }

    // findNoCase lets a language file whose name differs only in ASCII case on disk be found.
    const QString languageFile = FileNames::findNoCase(programFolder, LanguageTable::fileName(suffix));
    if (!QFileInfo::exists(languageFile)) {
        report.add("sLanguageFileMissing", { fileText(languageFile) });
    } else {
        const IniFile language(languageFile);
        if (!language.readable())
            report.add("sLanguageFileUnreadable", { fileText(languageFile), language.lastError() });
    }
    return report;
}

// A value that is empty or absent is skipped. Text that TextRules::parseInteger refuses gives one
// note, and the range check is then skipped. A number whose key has an entry in SettingRanges is
// checked against low..high; the note carries the value, both bounds and the fallback. A key with
// no range entry is only checked for being a number.
void StartupReport::checkSettingValues(const IniFile& settings)
{
    for (const IntegerSetting& setting : kStartupIntegers) {
        const QByteArray text = settings.readString(setting.section, setting.key);
        if (text.isEmpty())
            continue;
        const std::optional<int> value = TextRules::parseInteger(text);
        if (!value) {
            add("sSettingsValueNotNumber", { fileText(settings.path()), QString::fromLatin1(setting.section),
                                             QString::fromLatin1(setting.key), CodePage::toText(text) });
            continue;
        }
        const SettingRanges::Range* range = SettingRanges::find(setting.section, setting.key);
        if (range && !range->contains(*value))
            add("sSettingsValueOutOfRange", { fileText(settings.path()), QString::fromLatin1(setting.section),
                                              QString::fromLatin1(setting.key), QString::number(*value), QString::number(range->low),
                                              QString::number(range->high), QString::number(range->fallback) });
    }
}

void StartupReport::add(const QByteArray& key, const QStringList& arguments)
{
    FNotes.append({ key, arguments });
}

void StartupReport::add(const QString& text)
{
    // A made text is stored under an empty key as the only argument; Note::text returns it as it
    // is.
    FNotes.append({ QByteArray(), { text } });
}

QString StartupReport::Note::text() const
{
    // arguments.value(0) gives an empty string when a made note holds no argument.
    return key.isEmpty() ? arguments.value(0) : LangFormat(key, arguments);
}

QStringList StartupReport::notes() const
{
    QStringList texts;
    for (const Note& note : FNotes)
        texts.append(note.text());
    return texts;
}

QStringList StartupReport::problems() const
{
    QStringList texts;
    for (const Note& note : FNotes) {
        // Made texts have an empty key, so they always count as problems.
        if (note.key != "sSettingsFileMissing" && note.key != "sLanguageFileMissing")
            texts.append(note.text());
    }
    return texts;
}
