#pragma once

#include "config/MemoryMap.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <array>

class IniFile;
struct SystemSettings;
class TConfig;

// The settings the image builders read, taken once from SYSTEM.CFG (the process settings record
// and the feature switches) so a build sees one consistent set and tests can state theirs.
struct ImageSettings {
    static constexpr int UserWeightUnitCount = 25;

    QString programFolder; // where the images are written, with a trailing separator
    QByteArray languageCode = "CHINESE"; // [Language] Code, upper-case
    QByteArray area = "CHINA"; // [Language] Area, upper-case
    bool fullCode = false; // [Language] isFullCode
    bool useMessage2 = false; // [Default] Use Message2
    bool fixedLfzk = false; // [Language] isFixedLFZK: LFZK.FNT is never rebuilt
    bool confirmMakeFont = true; // [Function] IsConfirmMakeFont: ask before the fonts are made anew
    MemoryMap address;
    int lfcodeLen = 6; // [PLU] LfcodeLen
    bool isShowIce = false;
    bool isShowRecomdays = false;
    bool isShowDisDecPoint = true;
    int allPluBarcodeType = 0; // [Default] All PLU Barcode Type
    QByteArray rebateFile; // [Applition] REBATEFILE
    QHash<int, int> labelLineWidths; // [LabelEditor] "Label<n>": message line width of label n
    QByteArray sbcsFaceName; // [Scale Font] SBCS Name
    int sbcsWeight = 4; // [Scale Font] SBCS Weight, in hundreds
    QByteArray dbcsFaceName; // [Scale Font] DBCS Name
    int dbcsWeight = 4; // [Scale Font] DBCS Weight, in hundreds
    int fontCharset = 1; // [Font Option] FontCharset: the character set of the single-byte fonts
    std::array<QByteArray, UserWeightUnitCount> userWeightUnits; // [User Weight Unit] "0".."24"

    static ImageSettings fromSettings(const SystemSettings& settings, const TConfig& config, const IniFile& file);
    // From the process settings record and the feature switches.
    static ImageSettings fromProcess();

    bool chinese() const { return languageCode == "CHINESE"; }
    bool taiwan() const { return area == "TAIWAN"; }
    bool india() const { return area == "INDIA"; }
    int labelLineWidth(int labelNumber) const { return labelLineWidths.value(labelNumber, 0); }
    QString imagePath(const QString& name) const { return programFolder + name; }

    bool operator==(const ImageSettings&) const = default;
};
