/*
 * Connects the editor page to SYSTEM.CFG and to exported files. Pages from open, factoryValues and
 * loadFile all pass through withRules, so masked weight units and hidden "Rounding" and "Decimal
 * position" get their forced values before the caller sees the page. rules builds the installation
 * from the settings and the language file. close is the only step that writes SYSTEM.CFG, and it
 * also changes the process custom barcode and UseMessage2.
 */
#include "FunctionEditor.h"

#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "config/SystemSettings.h"
#include "config/TextRules.h"

#include <QFileInfo>

namespace FunctionEditor {

namespace {

BarcodeElementTable elementTable(const SystemSettings& settings)
{
    return BarcodeElementTable::fromSettings(settings);
}

// The page is taken by value, so the caller's copy stays as it was; the adjusted copy is returned.
FunctionPage withRules(FunctionPage page, const SystemSettings& settings)
{
    // The default scale kind is used here. That is enough because apply depends only on the hidden
    // units, "Rounding" and "Decimal position", and none of these depend on the scale kind.
    rules(settings).apply(page);
    return page;
}

} // namespace

FunctionPageRules rules(const SystemSettings& settings, const QByteArray& lastScaleKind)
{
    FunctionPageRules::Installation installation;
    installation.languageCode = settings.LanguageCode;
    installation.scaleModel = lastScaleKind;
    installation.lockTareFlag = settings.LockTareFlag;
    installation.ticketAlign = settings.SettingsFile->readBool("Function", "IsTicketAlign", false);
    if (settings.Language) {
        // A box counts as captioned only when its [SetFunForm] caption is non-blank after
        // trimming. Boxes left out are hidden by FunctionPageRules.
        for (const QByteArray& box : FunctionBindings::optionBoxKeys()) {
            if (!TextRules::trimmed(settings.Language->rawText("SetFunForm", box + ".Caption", {})).isEmpty())
                installation.captionedOptionBoxes.append(box);
        }
    }
    return FunctionPageRules(installation);
}

FunctionPage open(const SystemSettings& settings)
{
    // For the edited section, load keeps the process custom barcode given here and uses the
    // element table only in the factory branch.
    return withRules(FunctionPage::load(*settings.SettingsFile, FunctionPage::EditedSection, elementTable(settings),
                                        CustomBarcode()),
                     settings);
}

FunctionPage factoryValues(const SystemSettings& settings)
{
    return withRules(FunctionPage::load(*settings.SettingsFile, FunctionPage::FactorySection, elementTable(settings),
                                        CustomBarcode()),
                     settings);
}

std::optional<FunctionPage> loadFile(const SystemSettings& settings, const FunctionPage& shown, const QString& path,
                                     QString* error)
{
    // isFile is false both for a directory and for a missing path; the message tells the two
    // apart.
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("%1: %2").arg(path, QFileInfo::exists(path) ? QStringLiteral("not a regular file")
                                                                             : QStringLiteral("no such file"));
        return std::nullopt;
    }
    const IniFile file(path);
    if (!file.readable()) {
        *error = file.lastError();
        return std::nullopt;
    }
    // The shown page's barcode stays when the file has no [Set BarCode].
    return withRules(FunctionPage::loadExported(file, elementTable(settings), shown.Barcode), settings);
}

bool exportFile(const FunctionPage& page, const QString& path, QString* error)
{
    IniFile file(path);
    if (!page.write(file, FunctionPage::EditedSection)) {
        *error = file.lastError();
        return false;
    }
    return true;
}

bool close(const FunctionPage& page, SystemSettings& settings, bool keepSameSetting, QString* error)
{
    IniFile& ini = *settings.SettingsFile;
    SetCustomBarcode(page.Barcode);
    // UseMessage2 is read back from the file after the write, so it follows whatever ended up in
    // [Default].
    bool saved = page.write(ini, FunctionPage::EditedSection);
    settings.UseMessage2 = ini.readBool(FunctionPage::EditedSection, "Use Message2", false);
    if (!keepSameSetting) {
        // Each write is called before "&& saved", so both keys are attempted even after an earlier
        // failure.
        saved = ini.writeBool("TESSRA", "Use Same Setting", false) && saved;
        saved = ini.writeBool("FERRUM", "Use Same Setting", false) && saved;
    }
    if (!saved)
        *error = ini.lastError();
    return saved;
}

} // namespace FunctionEditor
