#pragma once

#include <QString>

class IniFile;

// The images the operator chose for "Download data", remembered in [ChoiceDownLoad] of SYSTEM.CFG.
struct DownloadChoice {
    static constexpr char Section[] = "ChoiceDownLoad";

    bool plu = true;
    bool labelD0 = false;
    bool labelD1 = false;
    bool functionSet = false;
    bool singleFont = false;
    bool doubleFont = false;
    bool clearAccount = false;
    bool units = false;
    bool inputMethod = false;
    // Writes the factory parameter block of facconfig.ini to every scale first.
    bool factory = false;
    // Remembered for the operator; the download itself does not act on it.
    bool otherFont = false;
    // The logo made from logoPicture goes to every scale that takes one.
    bool logo = false;
    // [ChoiceDownLoad] "Logo Picture": the picture file the logo is made from.
    QString logoPicture;

    static DownloadChoice load(const IniFile& settings);
    // A key that is missing takes its value from defaults.
    static DownloadChoice load(const IniFile& settings, const DownloadChoice& defaults);
    // Writes every key; false when SYSTEM.CFG could not be saved.
    bool save(IniFile& settings) const;
    bool any() const { return plu || labelD0 || labelD1 || functionSet || singleFont || doubleFont || clearAccount || units || inputMethod || logo; }
};
