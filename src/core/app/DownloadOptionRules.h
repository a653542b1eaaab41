#pragma once

#include "transfer/DownloadChoice.h"

#include <QByteArray>
#include <QString>

class IniFile;
struct SystemSettings;

// Which options of the "Download data" dialog an installation shows, by SYSTEM.CFG [Language]
// Code and Area (upper-case as the settings record keeps them), by the kind of the scale read
// last ("LP", "LB", "LS") and by whether the factory tool is installed.
//
// A hidden option either keeps its remembered value for the run (the single-byte font outside
// Indonesia's installations is still sent when it was chosen earlier) or is off for the run (a
// double-byte font outside Chinese installations). Either way the remembered value in SYSTEM.CFG
// stays as it was, so switching the installation back brings the operator's choice back.
struct DownloadOptionRules {
    static constexpr char FactoryTool[] = "veredodizo.exe";
    // The factory tool is started with this argument.
    static constexpr char FactoryToolArgument[] = "TESSRA";

    bool singleFontShown = true;
    bool doubleFontShown = false;
    bool doubleFontForcedOff = true;
    bool inputMethodShown = false;
    bool inputMethodForcedOff = true;
    bool factoryShown = false;
    bool logoShown = false;
    // "Download other font" is never shown and keeps its remembered value.

    static DownloadOptionRules of(const QByteArray& languageCode, const QByteArray& area, const QByteArray& scaleKind,
                                  bool factoryToolInstalled);
    // The rules of this installation: its [Language] Code and Area and the factory tool in
    // programFolder. scaleKind is empty when no scale was read yet.
    static DownloadOptionRules ofInstallation(const SystemSettings& settings, const QString& programFolder, const QByteArray& scaleKind);

    // What [ChoiceDownLoad] holds when nothing was remembered yet: the factory option is on
    // when the tool is installed.
    DownloadChoice defaults() const;
    // The choice the run gets from the one remembered: options that are off while hidden are off.
    DownloadChoice forRun(DownloadChoice remembered) const;
    // The choice remembered in [ChoiceDownLoad] of settings as a run gets it.
    DownloadChoice rememberedForRun(const IniFile& settings) const { return forRun(DownloadChoice::load(settings, defaults())); }
};
