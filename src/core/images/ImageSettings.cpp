/*
 * Gathers the values the image builders use into one value: most are copied from the process
 * settings record and the feature switches, and the rest are read from the INI file with defaults
 * that match the struct's own. fromProcess does the same with the process-wide settings and
 * config.
 */
#include "ImageSettings.h"

#include "config/IniFile.h"
#include "config/SystemSettings.h"
#include "config/TConfig.h"
#include "config/TextRules.h"

ImageSettings ImageSettings::fromSettings(const SystemSettings& settings, const TConfig& config, const IniFile& file)
{
    ImageSettings s;
    s.programFolder = settings.ProgramFolder;
    // The trailing slash lets imagePath simply concatenate; an empty folder stays empty, so names
    // are then relative to the working directory.
    if (!s.programFolder.isEmpty() && !s.programFolder.endsWith(QLatin1Char('/')))
        s.programFolder += QLatin1Char('/');
    s.languageCode = settings.LanguageCode;
    s.area = settings.Area;
    s.fullCode = settings.FullCode;
    s.useMessage2 = settings.UseMessage2;
    s.fixedLfzk = settings.FixedLFZK;
    s.confirmMakeFont = config.IsConfirmMakeFont;
    s.address = settings.Address;
    s.lfcodeLen = config.LfcodeLen;
    s.isShowIce = config.isShowIce;
    s.isShowRecomdays = config.isShowRecomdays;
    s.isShowDisDecPoint = config.isShowDisDecPoint;
    s.allPluBarcodeType = file.readInteger("Default", "All PLU Barcode Type", 0);
    s.rebateFile = file.readString("Applition", "REBATEFILE");
    // A key "Label12 " becomes "label12", and the text after the first five characters, "12",
    // gives label 12. Keys whose remainder does not parse are skipped, and when two keys give the
    // same number the first one read is kept.
    for (const QByteArray& key : file.keyNames("LabelEditor")) {
        const QByteArray lower = TextRules::asciiLower(TextRules::trimmed(key));
        if (!lower.startsWith("label"))
            continue;
        const std::optional<int> number = TextRules::parseInteger(lower.mid(5));
        if (number && !s.labelLineWidths.contains(*number))
            s.labelLineWidths.insert(*number, file.readInteger("LabelEditor", key, 0));
    }
    s.sbcsFaceName = file.readString("Scale Font", "SBCS Name");
    s.sbcsWeight = file.readInteger("Scale Font", "SBCS Weight", 4);
    s.dbcsFaceName = file.readString("Scale Font", "DBCS Name");
    s.dbcsWeight = file.readInteger("Scale Font", "DBCS Weight", 4);
    s.fontCharset = file.readInteger("Font Option", "FontCharset", 1);
    // Keys are the decimal indexes "0" to "24".
    for (int i = 0; i < UserWeightUnitCount; ++i)
        s.userWeightUnits[i] = file.readString("User Weight Unit", QByteArray::number(i));
    return s;
}

ImageSettings ImageSettings::fromProcess()
{
    const SystemSettings& settings = systemSettings();
    TConfig& config = GetConfig();
    return fromSettings(settings, config, config.file());
}
