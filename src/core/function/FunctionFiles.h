#pragma once

#include "CustomBarcode.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

struct SystemSettings;

inline constexpr char FunctionFileName[] = "FUNCTION.USR";
inline constexpr char UploadedParameterFileName[] = "UpLoadParameter.hex";

// What building FUNCTION.USR did: the packet it holds, the section it read, the file and, when
// it could not be written, why.
struct PrepareFunctionResult {
    bool written = false;
    QByteArray packet;
    QByteArray section;
    QString path;
    QString error;
};

// Builds FUNCTION.USR in the program folder of settings from the scale's section (its address
// text, or empty for the shared settings) with the clock value now and the given custom barcode.
// The file is replaced atomically: a failed write leaves any earlier file as it was.
PrepareFunctionResult PrepareFunction(const SystemSettings& settings, const QByteArray& section, bool factory,
                                      const QDateTime& now, const TCustomBarcode& barcode);
// The same for the process-wide settings and custom barcode, at the current time.
PrepareFunctionResult PrepareFunction(const QByteArray& section, bool factory);

// Takes a 256-byte function block read from a scale: keeps it unchanged as UpLoadParameter.hex
// in the program folder, then writes every setting to section "Default" and the custom barcode
// to "Set BarCode" of SYSTEM.CFG and returns that barcode in *barcode. Returns false with the
// reason in *error, before any key is written, when the block is not 256 bytes or the copy
// cannot be saved; false as well when SYSTEM.CFG could not be saved (it is then unchanged).
bool UpLoadFunction(const SystemSettings& settings, const QByteArray& block, TCustomBarcode* barcode, QString* error);
// The same for the process-wide settings; the decoded barcode replaces the process-wide one.
bool UpLoadFunction(const QByteArray& block, QString* error = nullptr);
