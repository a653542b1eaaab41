#pragma once

#include "FunctionPage.h"
#include "FunctionPageRules.h"

#include <QString>

#include <optional>

struct SystemSettings;

// What the set-function editor does with its page, for the window and for tessra-cli alike.
namespace FunctionEditor {

// The rules of the installation: language code, the kind of the scale read last ("LS" when no
// scale was read yet), the tare lock, the receipt alignment switch and the option boxes the
// language file gives a caption.
FunctionPageRules rules(const SystemSettings& settings, const QByteArray& lastScaleKind = "LS");

// The page the window opens with: [Default] of SYSTEM.CFG and the process custom barcode.
FunctionPage open(const SystemSettings& settings);
// "default setting": the factory values of [DefaultValue] and [SetDefaultBarCode] of SYSTEM.CFG.
FunctionPage factoryValues(const SystemSettings& settings);
// "Load...": the page exported to a file before. Nothing, with the reason, when the file is
// missing or cannot be read as settings.
std::optional<FunctionPage> loadFile(const SystemSettings& settings, const FunctionPage& shown, const QString& path,
                                     QString* error);
// "Export...": the page as [Default] (with [Set BarCode]) of a file, other lines of the file kept.
bool exportFile(const FunctionPage& page, const QString& path, QString* error);

// Closing the window, by any button: the page goes to [Default] of SYSTEM.CFG and its custom
// barcode becomes the process one; [Default] "Use Message2" is read again into the settings;
// unless keepSameSetting, [TESSRA] and [FERRUM] "Use Same Setting" are turned off. Per-scale
// sections are not touched. False, with the reason, when SYSTEM.CFG could not be saved.
bool close(const FunctionPage& page, SystemSettings& settings, bool keepSameSetting, QString* error);

} // namespace FunctionEditor
