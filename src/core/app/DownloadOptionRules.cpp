#include "DownloadOptionRules.h"

#include "ExternalProgram.h"

#include "config/SystemSettings.h"

DownloadOptionRules DownloadOptionRules::of(const QByteArray& languageCode, const QByteArray& area, const QByteArray& scaleKind,
                                            bool factoryToolInstalled)
{
    const bool chinese = languageCode == "CHINESE";
    DownloadOptionRules rules;
    rules.singleFontShown = languageCode != "INDONESIA";
    rules.doubleFontShown = chinese;
    rules.doubleFontForcedOff = !chinese;
    // Taiwan's "LB" scales take no input method; "LP" scales hide the option but still get
    // what was chosen before.
    rules.inputMethodForcedOff = !chinese || (area == "TAIWAN" && scaleKind == "LB");
    rules.inputMethodShown = !rules.inputMethodForcedOff && scaleKind != "LP";
    rules.factoryShown = factoryToolInstalled;
    rules.logoShown = languageCode == "RUSSIAN";
    return rules;
}

DownloadOptionRules DownloadOptionRules::ofInstallation(const SystemSettings& settings, const QString& programFolder,
                                                        const QByteArray& scaleKind)
{
    return of(settings.LanguageCode, settings.Area, scaleKind, ExternalProgram::exists(programFolder, FactoryTool));
}

DownloadChoice DownloadOptionRules::defaults() const
{
    DownloadChoice choice;
    choice.factory = factoryShown;
    return choice;
}

DownloadChoice DownloadOptionRules::forRun(DownloadChoice remembered) const
{
    if (doubleFontForcedOff)
        remembered.doubleFont = false;
    if (inputMethodForcedOff)
        remembered.inputMethod = false;
    // Without the tool there is nothing to start.
    if (!factoryShown)
        remembered.factory = false;
    // Only installations that show the option send a logo.
    if (!logoShown)
        remembered.logo = false;
    return remembered;
}
