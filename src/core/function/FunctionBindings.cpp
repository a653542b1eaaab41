/*
 * Defines the editor's key bindings: a few constexpr helpers fill the Binding aggregate for each
 * kind of control, and kBindings lists every key in the order the editor writes them. The lookups
 * all read the same constant table or fixed lists and change nothing. find scans kBindings by
 * name, unitName maps a bit of the weight unit mask to its name, and labelTypeTexts and
 * optionBoxKeys return the fixed texts and keys the editor's lists and option boxes need.
 */
#include "FunctionBindings.h"

#include "config/TextRules.h"

namespace FunctionBindings {

namespace {

using G = Group;

// A check box's range is 0..1, and fallback holds whether it starts ticked: true gives 1, false
// gives 0.
constexpr Binding check(const char* key, bool ticked, Group group = G::Basic)
{
    return { key, group, Control::Check, 0, 1, ticked ? 1 : 0 };
}

constexpr Binding number(const char* key, int minimum, int maximum, int fallback, Group group = G::Basic)
{
    return { key, group, Control::Number, minimum, maximum, fallback };
}

constexpr Binding choice(const char* key, int maximum, int fallback, Group group = G::Basic)
{
    return { key, group, Control::Choice, 0, maximum, fallback };
}

// Text controls leave minimum, maximum and the numeric fallback at 0; their default is the string
// in textFallback.
constexpr Binding text(const char* key, const char* fallback, Group group)
{
    return { key, group, Control::Text, 0, 0, 0, fallback };
}

// Each password key lands in the Security group and gets the same default text.
constexpr Binding password(const char* key)
{
    return { key, G::Security, Control::Password, 0, 0, 0, "5827" };
}

// Label type lists keep every numeric field at 0 and an empty textFallback, taken from the member
// defaults of Binding.
constexpr Binding labelType(const char* key)
{
    return { key, G::Basic, Control::LabelType };
}

// all() returns this array as it stands, so the order of entries is the order of writing. The
// weight unit entry allows all thirteen bits, since (1 << 13) - 1 = 8191. Its fallback 1042 = 1024
// + 16 + 2 sets bits 10, 4 and 1, which unitName gives as "pcs(Kg)", "Oz" and "10g".
const Binding kBindings[] = {
    number("Package torlance", 1, 20, 1),
    number("Heat time", -8, -4, -6),
    choice("Date format", 2, 1),
    choice("Label type", 9, 6),
    choice("Paper type", 4, 0),
    number("Barcode type", 0, 99, 0),
    choice("Decimal position", 4, 2),
    number("Total price precision", 1, 5, 2),
    number("Rounding", 1, 20, 5),
    choice("Year format", 1, 0),
    number("Message1", 0, 197, 0),
    number("Message2", 0, 197, 0),
    choice("18-Barcode", 7, 0),
    choice("Display darkness", 2, 2),
    number("Sale date adjust", 0, 255, 0),
    number("Allow print zero weight", 0, 2, 1),
    number("LcdBackGround", 0, 4, 0),
    number("Sleep Times", 0, 200, 0),
    number("Number of copies", 0, 100, 0),
    number("Tick Align", 0, 2, 0),
    check("Print Background", true),
    check("Print weight unit of unit price", true),
    check("Print weight unit of weight", true),
    check("Print Time", false),
    check("Use extended hotkey", true),
    check("Print rebate mark", false),
    check("Use original price", false),
    check("Print quantity", false),
    check("Update time", true),
    check("Anti-wind", true),
    check("Auto Name Width", false),
    check("Total price discount", false),
    check("Use new shelf mode", false),
    check("Lock price", false),
    check("Rebate to 23 department", false),
    check("No gap label", false),
    check("Use Ext Shelf Time", false),
    check("Use Message2", false),
    { "Allow zero price Rejigger", G::Basic, Control::InvertedCheck, 0, 1, 0 },
    check("Prohibit printing EAN-13 code", false),
    check("Non print after enter price", false),
    check("Power on Auto Print", false),
    check("Power on PaperCoverPrn", true),
    check("DispUnitItem", false),
    check("Long Press ChangePrice", false),
    check("Enable BarCodeType", false),
    number("All PLU Barcode Type", 0, 105, 0),
    number("All PCS BarCodeType", 0, 105, 0),
    check("Enable LabelType", false),
    labelType("All weight LabelType"),
    labelType("All PCS LabelType"),
    check("ChkSYS_66_12", false),
    check("ChkSYS_66_34", false),
    check("ChkSYS_66_56", false),
    check("ChkSYS_66_78", false),
    check("ChkSYS_67_12", false),
    check("ChkSYS_67_34", false),
    check("ChkSYS_67_56", false),
    check("ChkSYS_67_78", false),
    check("ChkSYS_68_12", false),
    check("ChkSYS_68_34", false),
    check("ChkSYS_68_56", false),
    check("ChkSYS_68_78", false),
    number("Align", -8, 8, 0, G::Advanced),
    text("AD value", "1536", G::Advanced),
    text("Adjust AD value", "0", G::Advanced),
    number("Print speed", 0, 7, 0, G::Advanced),
    choice("Print direction", 3, 0, G::Advanced),
    number("Horizontal offset", 0, 16, 0, G::Advanced),
    choice("Account type", 2, 0, G::Advanced),
    number("Back step", 0, 96, 0, G::Advanced),
    text("Server IP", "", G::Advanced),
    check("Lock system function", false, G::Security),
    check("Lock account function", false, G::Security),
    check("Lock discount function", false, G::Security),
    check("Lock PLU edit function", false, G::Security),
    check("Lock change price function", false, G::Security),
    check("Lock tare function", false, G::Security),
    check("Only PluKey can be used", false, G::Security),
    password("UnLock system password"),
    password("UnLock account password"),
    password("UnLock discount password"),
    password("UnLock PLU edit password"),
    password("UnLock change price password"),
    password("UnLock tare password"),
    { WeightUnitKey, G::WeightUnit, Control::WeightUnits, 0, (1 << UnitCount) - 1, 1042 },
};

// The index is the bit number in "Weight unit flag", and there are exactly UnitCount names.
const char* const kUnitNames[UnitCount] = { "g", "10g", "100g", "Kg", "Oz", "Lb", "50g", "500g", "600g",
                                            "pcs(g)", "pcs(Kg)", "pcs(Oz)", "pcs(Lb)" };

} // namespace

std::span<const Binding> all()
{
    return kBindings;
}

// A linear scan that ignores case and returns the first match. The pointer points into the static
// table, so it stays valid for the whole run.
const Binding* find(QByteArrayView key)
{
    for (const Binding& binding : kBindings) {
        if (TextRules::equalsNoCase(binding.key, key))
            return &binding;
    }
    return nullptr;
}

// Negative or too-large bits return an empty string instead of reading past the table.
const char* unitName(int bit)
{
    return bit >= 0 && bit < UnitCount ? kUnitNames[bit] : "";
}

// Each call builds a fresh list of the ten texts.
QList<QByteArray> labelTypeTexts()
{
    return { "D0", "D1", "A0", "A1", "B0", "B1", "C0", "C1", "E0", "E1" };
}

QList<QByteArray> optionBoxKeys()
{
    QList<QByteArray> keys;
    // Groups form the outer loop and bit pairs the inner one. That gives the order 66_12, 66_34 …
    // 68_78, the same order as in kBindings; for example, group "67" with bits "34" gives
    // "ChkSYS_67_34".
    for (const char* group : { "66", "67", "68" }) {
        for (const char* bits : { "12", "34", "56", "78" })
            keys.append(QByteArray("ChkSYS_") + group + '_' + bits);
    }
    return keys;
}

} // namespace FunctionBindings
