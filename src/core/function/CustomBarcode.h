#pragma once

#include "BarcodeElementTable.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>

class IniFile;
struct SystemSettings;

// The custom barcode of barcode type 99: six elements of the element table, kept in memory for
// the whole run and stored in SYSTEM.CFG section "Set BarCode" ("BarCode1".."BarCode6" hold the
// element names, the weight/quantity element's followed by "__" and its Shift digit;
// "BarCodeValue1".."BarCodeValue6" hold the Lengths).
class TCustomBarcode
{
public:
    static constexpr int Size = 6;

    std::array<TSetBarCode, Size> Elements;

    // The six elements rebuilt from the keys of section, names matched against table; a missing
    // "BarCode" key reads as missingName.
    static TCustomBarcode fromIni(const IniFile& ini, QByteArrayView section, const BarcodeElementTable& table,
                                  const QByteArray& missingName = {});
    // Writes the twelve keys of section; false when the file could not be saved.
    bool writeIni(IniFile& ini, QByteArrayView section) const;

    // The six element bytes of the function block. When a constant II element occurs, the byte
    // after the last non-zero one carries the digit sum with 0xD0 as the end marker; after a
    // sixth element there is no room for it (that byte holds "Allow print zero weight").
    QByteArray encode(const BarcodeElementTable& table) const;
    // The elements of six element bytes read back from a scale.
    static TCustomBarcode decode(QByteArrayView bytes, const BarcodeElementTable& table);
};

// The process-wide custom barcode. Copies in and out under a lock, so a download on the worker
// thread always takes a whole barcode.
TCustomBarcode CustomBarcode();
void SetCustomBarcode(const TCustomBarcode& barcode);
// Rebuilds the process-wide custom barcode from [Set BarCode] of the settings (start-up).
void LoadCustomBarcode(const SystemSettings& settings);
