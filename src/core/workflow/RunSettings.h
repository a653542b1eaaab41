#pragma once

#include "LinkSettings.h"

#include "config/SystemSettings.h"
#include "function/CustomBarcode.h"

#include <QString>

#include <memory>

// The settings of one run: SYSTEM.CFG read once when the run starts, kept unchanged to its end
// and shared read-only by its sessions. A dialog that writes SYSTEM.CFG meanwhile changes the
// next run, never the one at work; no session reads or writes the process-wide settings.
struct RunSettings {
    static constexpr int MaxSessions = 98;

    QString programFolder; // with a trailing separator
    QString workDirectory; // with a trailing separator
    LinkSettings link;
    // How many IP scales are served at once ([Comm] "Parallel sessions", 1..98, default 8);
    // 1 visits them one after another.
    int sessions = 8;
    // The values of SYSTEM.CFG; its SettingsFile is the snapshot of the file (writes fail).
    std::shared_ptr<const SystemSettings> system = std::make_shared<const SystemSettings>();
    // The custom barcode of [Set BarCode].
    TCustomBarcode customBarcode;

    // Reads the folder's SYSTEM.CFG; the language table and its texts are taken from language
    // (the process settings: a run speaks the language the program started with).
    static RunSettings read(const QString& programFolder, const SystemSettings& language);
    // The program folder of the process settings (or of the process when none are loaded).
    static RunSettings ofProcess();
};
