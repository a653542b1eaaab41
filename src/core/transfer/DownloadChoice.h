#pragma once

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
    // Remembered for the operator; the download itself does not act on these.
    bool otherFont = false;
    bool logo = false;

    static DownloadChoice load(const IniFile& settings);
    // A key that is missing takes its value from defaults.
    static DownloadChoice load(const IniFile& settings, const DownloadChoice& defaults);
    // Writes every key; false when SYSTEM.CFG could not be saved.
    bool save(IniFile& settings) const;
    bool any() const { return plu || labelD0 || labelD1 || functionSet || singleFont || doubleFont || clearAccount || units || inputMethod; }
};
