#pragma once

#include <QByteArray>
#include <QString>

#include <array>

class IniFile;
class TConfig;

// The PLU fields a foreign PLU text file can carry, in the order the checks visit them and the
// import settings dialog shows them.
enum class ImportField { HotKey, PluName, LfCode, Code, BarCode, UnitPrice, WeightUnit, Department, Tare, ShelfTime, Tolerance };

// Where one field is found: for delimited files its field number (1 = first), for fixed-width
// files its first character (1 = first) and its length. A field that is not enabled is not read.
struct ImportFieldSetting {
    bool enabled = false;
    int position = 0;
    int length = 0;
};

// The SYSTEM.CFG [ImportPluSet] names of one field: its check box, its position list and its
// length list, with the defaults of a file that has none of them.
struct ImportFieldKeys {
    const char* enableKey;
    bool enableDefault;
    const char* positionKey;
    const char* positionDefault;
    const char* lengthKey;
};

// How foreign PLU text files are read, taken once from SYSTEM.CFG (or from the settings dialog
// being edited) so that a check and the conversion after it see one consistent set.
struct ImportSettings {
    static constexpr int FieldCount = 11;
    static constexpr int UnitCount = 13;
    // The separator choices of [ImportPluSet] "CboxPluSep".
    enum Separator { Comma = 0, Tab = 1, Semicolon = 2, Space = 3, FixedWidth = 4, Custom = 5 };
    // The LFCode bound of a check with the stored settings.
    static constexpr int StoredLfCodeMax = 999999;

    std::array<ImportFieldSetting, FieldCount> fields;
    int separatorChoice = Comma;
    QByteArray customSeparator; // [ImportPluSet] "edtCustSep"
    bool multiplyBy100 = true; // "ChkDiv100": the unit price is read as a decimal and × 100
    bool multiplyBy1000 = true; // "ChkDiv1000", when "ChkDiv100" is off
    bool fixedWeightUnit = false; // "ChkFixWeightUnit": every PLU gets fixedWeightUnitIndex
    int fixedWeightUnitIndex = 4; // "CboxFixWeightUnit"
    // [WeightIDSet] "0".."12": the text a foreign file uses for each weight unit.
    std::array<QByteArray, UnitCount> unitTexts;
    int lfcodeLen = 6; // [PLU] "LfcodeLen"
    int priceMaxDigits = 8; // [PLU] "PriceMaxdigit"
    int decimalPosition = 2; // [Decimal] "Position", 0..2
    QString workDirectory; // where the converted files go, with a trailing separator

    ImportSettings();

    static const ImportFieldKeys& keys(ImportField field);
    // The unit names the dialogs show ("50g", "g", ... "Kg", ... "PCS(Lb)").
    static const char* unitName(int index);
    // The [WeightIDSet] text of a unit when the key is missing: the unit's name in lower case.
    static QByteArray defaultUnitText(int index);

    ImportFieldSetting& field(ImportField f) { return fields[static_cast<int>(f)]; }
    const ImportFieldSetting& field(ImportField f) const { return fields[static_cast<int>(f)]; }

    bool fixedWidth() const { return separatorChoice == FixedWidth; }
    // ",", TAB, ";", one space, nothing (fixed width), or the custom text.
    QByteArray separator() const;

    // The highest unit price a check accepts: "PriceMaxdigit" nines (eight when it is 0 or
    // less) divided by 10 to the power of the decimal position, as text ("999999.99").
    QByteArray priceBoundText() const;
    double priceBound() const;
    // The number made of "LfcodeLen" nines, the LFCode bound of the settings dialog's check.
    int lfCodeLenBound() const;

    // The unit whose [WeightIDSet] text equals text (trimmed, ASCII case ignored); -1 when none.
    // An empty text never names a unit.
    int unitOf(QByteArrayView text) const;

    // From the feature-switch record and SYSTEM.CFG (the lengths and [WeightIDSet] are not
    // kept by TConfig).
    static ImportSettings fromConfig(const TConfig& config, const IniFile& file, int decimalPosition, QString workDirectory);
    // From the process settings.
    static ImportSettings fromProcess();
    // [WeightIDSet] of a settings file, missing keys as defaultUnitText.
    static std::array<QByteArray, UnitCount> readUnitTexts(const IniFile& file);
};
