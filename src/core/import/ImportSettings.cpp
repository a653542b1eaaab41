/*
 * Holds how foreign PLU files are read. Defaults come from a key table. fromConfig overlays the
 * feature-switch record's check boxes and positions, the field lengths and unit texts read from
 * the settings file, and the decimal position and work directory passed in. The derived bounds and
 * the unit lookup read only these fields, so a check and a later conversion given equal settings
 * agree.
 */
#include "ImportSettings.h"

#include "config/IniFile.h"
#include "config/SystemSettings.h"
#include "config/TConfig.h"
#include "config/TextRules.h"
#include "config/WorkDirectory.h"
#include "images/DataText.h"

namespace {

// One entry per ImportField, indexed by the enum's value. The default positions are text and go
// through the same parser as stored ones.
constexpr ImportFieldKeys kKeys[ImportSettings::FieldCount] = {
    { "ChkHotKey", false, "CboxHotKey", "1", "HotKey_Len" },
    { "ChkPluName", true, "CboxPluName", "2", "PluName_Len" },
    { "ChkLfCode", true, "CboxLfcode", "3", "lfCode_Len" },
    { "ChkCode", true, "CboxCode", "4", "Code_Len" },
    { "chkBarCode", false, "CboxBarCode", "5", "BarCode_Len" },
    { "ChkUnitPrice", true, "CboxUnitPrice", "6", "UnitPrice_Len" },
    { "ChkWeightUnit", true, "CboxWeightPos", "7", "WeightUnit_Len" },
    { "ChkDeptMent", false, "CboxDeptMent", "8", "Department_Len" },
    { "ChkTare", false, "CboxTare", "9", "Tare_Len" },
    { "ChkShleftime", false, "CboxShleftime", "10", "Shleftime_Len" },
    { "ChkTolerance", false, "CboxTolerance", "13", "Tolerance_Len" },
};

constexpr const char* kUnitNames[ImportSettings::UnitCount] = {
    "50g", "g", "10g", "100g", "Kg", "oz", "Lb", "500g", "600g", "PCS(g)", "PCS(Kg)", "PCS(oz)", "PCS(Lb)",
};

constexpr char kSection[] = "ImportPluSet";

int number(const QByteArray& text)
{
    // Text that is not a number gives 0, which leaves a field without a position, so ImportLine
    // does not take it.
    return TextRules::toIntDef(text, 0);
}

} // namespace

ImportSettings::ImportSettings()
{
    for (int i = 0; i < FieldCount; ++i) {
        fields[i].enabled = kKeys[i].enableDefault;
        fields[i].position = number(kKeys[i].positionDefault);
    }
    for (int i = 0; i < UnitCount; ++i)
        unitTexts[i] = defaultUnitText(i);
}

const ImportFieldKeys& ImportSettings::keys(ImportField field)
{
    return kKeys[static_cast<int>(field)];
}

const char* ImportSettings::unitName(int index)
{
    return kUnitNames[(index >= 0 && index < UnitCount) ? index : 0];
}

QByteArray ImportSettings::defaultUnitText(int index)
{
    return TextRules::asciiLower(unitName(index));
}

QByteArray ImportSettings::separator() const
{
    // Any value outside the known choices falls back to a comma, as Comma itself does.
    switch (separatorChoice) {
    case Tab:
        return "\t";
    case Semicolon:
        return ";";
    case Space:
        return " ";
    case FixedWidth:
        return {};
    case Custom:
        return customSeparator;
    default:
        return ",";
    }
}

QByteArray ImportSettings::priceBoundText() const
{
    // A maximum of 0 or less falls back to eight digits.
    const int digits = priceMaxDigits > 0 ? qMin(priceMaxDigits, 18) : 8;
    const int decimals = qBound(0, decimalPosition, 2);
    QByteArray nines(digits, '9');
    if (decimals == 0)
        return nines;
    // Fewer digits than decimals: 1 digit with 2 decimals gives "0.09".
    if (digits <= decimals)
        return "0." + QByteArray(decimals - digits, '0') + nines;
    // 8 digits with 2 decimals: "99999999" becomes "999999.99".
    return nines.insert(digits - decimals, '.');
}

double ImportSettings::priceBound() const
{
    // Parsed from the same text the messages show, so the number and its text agree.
    return DataText::parseDecimal(priceBoundText()).value_or(0);
}

int ImportSettings::lfCodeLenBound() const
{
    // The LFCode is a 32-bit number: at most nine digits.
    const int digits = lfcodeLen > 0 ? qMin(lfcodeLen, 9) : 6;
    // A LfcodeLen of 0 or less falls back to 6, giving 999999; 12 is capped to 9, giving
    // 999999999.
    return QByteArray(digits, '9').toInt();
}

int ImportSettings::unitOf(QByteArrayView text) const
{
    const QByteArrayView wanted = DataText::trimmedView(text);
    if (wanted.isEmpty())
        return -1;
    for (int i = 0; i < UnitCount; ++i) {
        // Both sides are trimmed, so " KG " matches a stored "kg"; the lowest index wins when two
        // units share a text.
        if (TextRules::equalsNoCase(DataText::trimmedView(unitTexts[i]), wanted))
            return i;
    }
    return -1;
}

std::array<QByteArray, ImportSettings::UnitCount> ImportSettings::readUnitTexts(const IniFile& file)
{
    std::array<QByteArray, UnitCount> texts;
    for (int i = 0; i < UnitCount; ++i)
        texts[i] = file.readString("WeightIDSet", QByteArray::number(i), defaultUnitText(i));
    return texts;
}

ImportSettings ImportSettings::fromConfig(const TConfig& c, const IniFile& file, int decimalPosition, QString workDirectory)
{
    ImportSettings s;
    // Pairs are in ImportField order, matching kKeys, so index i names the same field in both.
    const std::pair<bool, const QByteArray&> stored[FieldCount] = {
        { c.ChkHotKey, c.CboxHotKey }, { c.ChkPluName, c.CboxPluName }, { c.ChkLfCode, c.CboxLfcode },
        { c.ChkCode, c.CboxCode }, { c.chkBarCode, c.CboxBarCode }, { c.ChkUnitPrice, c.CboxUnitPrice },
        { c.ChkWeightUnit, c.CboxWeightPos }, { c.ChkDeptMent, c.CboxDeptMent }, { c.ChkTare, c.CboxTare },
        { c.ChkShleftime, c.CboxShleftime }, { c.ChkTolerance, c.CboxTolerance },
    };
    for (int i = 0; i < FieldCount; ++i) {
        s.fields[i].enabled = stored[i].first;
        s.fields[i].position = number(stored[i].second);
        // A length that is not a number gives 0, which leaves the field untaken in fixed-width
        // files.
        s.fields[i].length = number(file.readString(kSection, kKeys[i].lengthKey));
    }
    s.separatorChoice = c.CboxPluSep;
    s.customSeparator = c.edtCustSep;
    s.multiplyBy100 = c.ChkDiv100;
    s.multiplyBy1000 = c.ChkDiv1000;
    s.fixedWeightUnit = c.ChkFixWeightUnit;
    s.fixedWeightUnitIndex = c.CboxFixWeightUnit;
    s.unitTexts = readUnitTexts(file);
    s.lfcodeLen = c.LfcodeLen;
    s.priceMaxDigits = c.PriceMaxdigit;
    s.decimalPosition = decimalPosition;
    s.workDirectory = std::move(workDirectory);
    return s;
}

ImportSettings ImportSettings::fromProcess()
{
    TConfig& config = GetConfig();
    // The result is a value built from the config, so later changes to the process config do not
    // alter it.
    return fromConfig(config, config.file(), systemSettings().DecimalPosition, WorkDirectory::current());
}
