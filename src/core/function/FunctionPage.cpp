/*
 * Holds the editor's values in two maps keyed by FunctionBindings' spelling of each key. FNumbers
 * holds numbers and check box states, FTexts holds everything else. The constructor fills both
 * maps with the binding defaults, readKeys overlays a section, and write puts all of it back in
 * one batch. Every accessor resolves its key through bindingOf, so all the maps' keys are binding
 * keys.
 */
#include "FunctionPage.h"

#include "FunctionCodes.h"

#include "config/IniFile.h"
#include "config/TextRules.h"

#include <algorithm>

namespace {

using FunctionBindings::Binding;
using FunctionBindings::Control;

// Two BCD bytes hold four decimal digits, so a password is limited to four digits.
constexpr int kMaxPasswordDigits = 4;

const Binding& bindingOf(QByteArrayView key)
{
    const Binding* binding = FunctionBindings::find(key);
    // Every key a caller passes must be one FunctionBindings knows.
    Q_ASSERT_X(binding, "FunctionPage", "a key the editor does not show");
    return *binding;
}

bool isNumeric(Control control)
{
    // These controls, together with check boxes, keep their value in FNumbers; every other control
    // keeps it in FTexts.
    return control == Control::Number || control == Control::Choice || control == Control::WeightUnits;
}

bool isCheck(Control control)
{
    return control == Control::Check || control == Control::InvertedCheck;
}

bool isPassword(QByteArrayView text)
{
    // "0827" and "7" pass; "", "12345", " 12" and "1a" fail.
    return !text.isEmpty() && text.size() <= kMaxPasswordDigits
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool numberIn(QByteArrayView text, int minimum, int maximum)
{
    const std::optional<int> value = TextRules::parseInteger(TextRules::trimmed(text));
    // The text is trimmed first, so " 42 " counts as 42; a text that is not a number fails.
    return value && *value >= minimum && *value <= maximum;
}

// The four digits the scale gets from a stored password that its field cannot show.
QByteArray shownPassword(const QByteArray& stored)
{
    const QByteArray text = TextRules::trimmed(stored);
    if (isPassword(text))
        return text;
    // Matches what PasswordToBCD keeps. "12345" becomes 2345, shown as "2345"; "-5" and "abc"
    // become DefaultPassword, shown as "5827". A valid short password like "7" is returned above
    // unpadded.
    return QByteArray::number(FunctionCodes::passwordValue(text) % 10000).rightJustified(kMaxPasswordDigits, '0');
}

} // namespace

FunctionPage::FunctionPage(const TCustomBarcode& barcode) : Barcode(barcode)
{
    // The defaults are inserted as the bindings give them, without the clamping setNumber applies.
    for (const Binding& binding : FunctionBindings::all()) {
        if (isNumeric(binding.control) || isCheck(binding.control))
            FNumbers.insert(binding.key, binding.fallback);
        else
            FTexts.insert(binding.key, binding.textFallback);
    }
}

int FunctionPage::number(QByteArrayView key) const
{
    // The constructor inserted every binding key, so this lookup finds a stored value for any key
    // bindingOf accepts.
    return FNumbers.value(bindingOf(key).key);
}

bool FunctionPage::ticked(QByteArrayView key) const
{
    return FNumbers.value(bindingOf(key).key) != 0;
}

QByteArray FunctionPage::text(QByteArrayView key) const
{
    return FTexts.value(bindingOf(key).key);
}

void FunctionPage::setNumber(QByteArrayView key, int value)
{
    const Binding& binding = bindingOf(key);
    // A mask instead of a clamp keeps each unit bit independent. With maximum as the mask, -1
    // gives every unit bit and out-of-range high bits are dropped.
    if (binding.control == Control::WeightUnits)
        FNumbers[binding.key] = value & binding.maximum;
    else
        FNumbers[binding.key] = std::clamp(value, binding.minimum, binding.maximum);
}

void FunctionPage::setTicked(QByteArrayView key, bool ticked)
{
    FNumbers[bindingOf(key).key] = ticked ? 1 : 0;
}

bool FunctionPage::setText(QByteArrayView key, const QByteArray& text)
{
    const Binding& binding = bindingOf(key);
    bool accepted = true;
    // The control type is checked first, then the AD keys by name, ignoring case. A text key that
    // matches none of these is accepted unchecked.
    if (binding.control == Control::Password)
        accepted = isPassword(text);
    else if (binding.control == Control::LabelType)
        accepted = text.isEmpty() || FunctionBindings::labelTypeTexts().contains(text);
    else if (TextRules::equalsNoCase(key, "AD value"))
        accepted = numberIn(text, 1, 19999);
    else if (TextRules::equalsNoCase(key, "Adjust AD value"))
        accepted = numberIn(text, -128, 127);
    // A refused text leaves the earlier value in place.
    if (accepted)
        FTexts[binding.key] = text;
    return accepted;
}

void FunctionPage::readKeys(const IniFile& ini, QByteArrayView section)
{
    for (const Binding& binding : FunctionBindings::all()) {
        switch (binding.control) {
        case Control::Check:
            setTicked(binding.key, ini.readBool(section, binding.key, binding.fallback != 0));
            break;
        case Control::InvertedCheck:
            // The box shows the opposite of the key. Passing fallback == 0 as the read default
            // means a missing key leaves the box at fallback: with fallback 1, the read gives
            // false and the box is ticked.
            setTicked(binding.key, !ini.readBool(section, binding.key, binding.fallback == 0));
            break;
        case Control::Number:
        case Control::Choice:
        case Control::WeightUnits:
            // Values read from the file pass through setNumber, so they are clamped or masked like
            // typed ones.
            setNumber(binding.key, ini.readInteger(section, binding.key, binding.fallback));
            break;
        case Control::Text:
            // Stored text is taken as is, without the range checks setText applies.
            FTexts[binding.key] = ini.readString(section, binding.key, binding.textFallback);
            break;
        case Control::Password:
            FTexts[binding.key] = shownPassword(ini.readString(section, binding.key, binding.textFallback));
            break;
        case Control::LabelType: {
            // The label type has no text default, so a missing or unknown type becomes empty,
            // meaning none chosen.
            const QByteArray type = TextRules::trimmed(ini.readString(section, binding.key));
            FTexts[binding.key] = FunctionBindings::labelTypeTexts().contains(type) ? type : QByteArray();
            break;
        }
        }
    }
}

bool FunctionPage::write(IniFile& ini, QByteArrayView section) const
{
    // The batch groups every write below so that commitBatch saves the file once.
    ini.beginBatch();
    bool written = true;
    for (const Binding& binding : FunctionBindings::all()) {
        // The unit flag is skipped here and written separately at the end.
        if (binding.control == Control::WeightUnits)
            continue;
        // The write comes before "&& written", so every key is attempted even after one fails.
        if (binding.control == Control::Check)
            written = ini.writeBool(section, binding.key, ticked(binding.key)) && written;
        else if (binding.control == Control::InvertedCheck)
            written = ini.writeBool(section, binding.key, !ticked(binding.key)) && written;
        else if (isNumeric(binding.control))
            written = ini.writeInteger(section, binding.key, number(binding.key)) && written;
        else
            written = ini.writeString(section, binding.key, text(binding.key)) && written;
    }
    // The barcode always goes to [Set BarCode], whatever section is given.
    written = Barcode.writeIni(ini, "Set BarCode") && written;
    written = ini.writeInteger(section, FunctionBindings::WeightUnitKey, number(FunctionBindings::WeightUnitKey)) && written;
    // commitBatch runs even when a write failed; the result is false if either step failed.
    return ini.commitBatch() && written;
}

bool FunctionPage::operator==(const FunctionPage& other) const
{
    // The value maps are compared whole, but barcode elements are compared only by Id, Name,
    // Length and Shift.
    if (FNumbers != other.FNumbers || FTexts != other.FTexts)
        return false;
    for (int i = 0; i < TCustomBarcode::Size; ++i) {
        const TSetBarCode& a = Barcode.Elements[i];
        const TSetBarCode& b = other.Barcode.Elements[i];
        if (a.Id != b.Id || a.Name != b.Name || a.Length != b.Length || a.Shift != b.Shift)
            return false;
    }
    return true;
}

FunctionPage FunctionPage::load(const IniFile& ini, QByteArrayView section, const BarcodeElementTable& table,
                                const TCustomBarcode& current)
{
    // Any case of "DefaultValue" selects the factory branch. The table is used only here, and a
    // missing barcode element becomes "NULL".
    if (TextRules::equalsNoCase(section, FactorySection)) {
        FunctionPage page(TCustomBarcode::fromIni(ini, FactoryBarcodeSection, table, "NULL"));
        page.readKeys(ini, FactorySection);
        return page;
    }
    FunctionPage page(current);
    // Any other section name reads [Default], not the name given.
    page.readKeys(ini, EditedSection);
    return page;
}

FunctionPage FunctionPage::loadExported(const IniFile& file, const BarcodeElementTable& table, const TCustomBarcode& current)
{
    // The file's barcode is read with no "NULL" default for missing elements, unlike the factory
    // load.
    const bool hasBarcode = file.sectionExists("Set BarCode");
    FunctionPage page(hasBarcode ? TCustomBarcode::fromIni(file, "Set BarCode", table) : current);
    page.readKeys(file, EditedSection);
    return page;
}
