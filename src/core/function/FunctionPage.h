#pragma once

#include "CustomBarcode.h"
#include "FunctionBindings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>

class IniFile;

// What the set-function editor shows: a value for every key of FunctionBindings and the custom
// barcode being edited. Values are kept as their controls hold them: numbers inside the control's
// range, a check box's state (for an inverted key the opposite of what the key holds), passwords
// of one to four digits.
class FunctionPage
{
public:
    // The section of SYSTEM.CFG the editor shows and writes, and the sections "default setting"
    // loads the factory values from.
    static constexpr char EditedSection[] = "Default";
    static constexpr char FactorySection[] = "DefaultValue";
    static constexpr char FactoryBarcodeSection[] = "SetDefaultBarCode";

    // Every key at its editor default; the custom barcode as given.
    explicit FunctionPage(const TCustomBarcode& barcode = {});

    int number(QByteArrayView key) const;
    bool ticked(QByteArrayView key) const;
    QByteArray text(QByteArrayView key) const;

    // A number outside the control's range is taken as the nearest value it has; of "Weight unit
    // flag" only the bits of the thirteen units are taken.
    void setNumber(QByteArrayView key, int value);
    void setTicked(QByteArrayView key, bool ticked);
    // False, and the value kept, for a text its control refuses: a password that is not one to
    // four digits, an "AD value" outside 1..19999, an "Adjust AD value" outside -128..127, a
    // label type that is none of FunctionBindings::labelTypeTexts() (empty: none chosen).
    bool setText(QByteArrayView key, const QByteArray& text);

    TCustomBarcode Barcode;

    // The keys of section, each with the editor default when missing. Numbers are clamped to
    // their control; a password that is not one to four digits shows the four digits the scale
    // would get from it.
    void readKeys(const IniFile& ini, QByteArrayView section);
    // Every key to section, then the custom barcode to [Set BarCode], then "Weight unit flag",
    // in one save of the file. False when the file could not be saved.
    bool write(IniFile& ini, QByteArrayView section) const;

    bool operator==(const FunctionPage& other) const;

    // The page of a section ("Load"): for "DefaultValue" (any case) the factory values of
    // [DefaultValue] with the custom barcode of [SetDefaultBarCode] (a missing element is
    // "NULL"); for any other name the keys of [Default] with the custom barcode current.
    static FunctionPage load(const IniFile& ini, QByteArrayView section, const BarcodeElementTable& table,
                             const TCustomBarcode& current);
    // The page of a file exported before: its [Default], and its [Set BarCode] when it has one
    // (else the custom barcode current).
    static FunctionPage loadExported(const IniFile& file, const BarcodeElementTable& table, const TCustomBarcode& current);

private:
    QMap<QByteArray, int> FNumbers; // numbers, check box states, the weight unit bits
    QMap<QByteArray, QByteArray> FTexts;
};
