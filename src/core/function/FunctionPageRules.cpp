/*
 * Decides, from the installation, which editor keys are hidden and which weight units are masked.
 * The constructor builds the hidden list and the unit mask once from the language code, scale
 * kind, tare lock, alignment switch and captioned boxes. visible checks the list ignoring case.
 * apply forces those rules onto a page's values.
 */
#include "FunctionPageRules.h"

#include "FunctionBindings.h"
#include "FunctionPage.h"

#include "config/TextRules.h"

namespace {

// Bits of "Weight unit flag".
enum Unit { G = 0, G10 = 1, G100 = 2, Oz = 4, Lb = 5, G50 = 6, G500 = 7, G600 = 8, PcsG = 9, PcsOz = 11, PcsLb = 12 };

// bit(Lb) is 1 << 5 = 32.
constexpr int bit(Unit unit)
{
    return 1 << unit;
}

// Shown only to Chinese installations.
const char* const kChineseOnly[] = { "Enable BarCodeType", "All PLU Barcode Type", "All PCS BarCodeType",
                                     "Enable LabelType", "All weight LabelType", "All PCS LabelType" };
// Never shown; the page keeps what the section holds.
const char* const kAlwaysHidden[] = { "Heat time", "AD value", "Adjust AD value", "Server IP" };

} // namespace

FunctionPageRules::FunctionPageRules(Installation installation) : FInstallation(std::move(installation))
{
    const QByteArray& code = FInstallation.languageCode;
    for (const char* key : kAlwaysHidden)
        FHidden.append(key);
    if (code == "BRAZIL" || code == "AUSTRALIA" || code == "VENEZUELA") {
        // Every named unit is masked except Lb. Brazil and Australia then mask Lb too, so
        // Venezuela keeps Lb. Bits 3 and 10 have no name and are never masked.
        FHiddenUnits = bit(G50) | bit(G) | bit(G10) | bit(G100) | bit(Oz) | bit(G500) | bit(G600) | bit(PcsG)
            | bit(PcsOz) | bit(PcsLb);
        if (code != "VENEZUELA")
            FHiddenUnits |= bit(Lb);
        FHidden += { "Allow print zero weight", "Package torlance", "Rounding", "Print weight unit of unit price",
                     "Total price discount", "Account type" };
        if (FInstallation.scaleModel == "LP")
            FHidden.append("Message2");
    }
    if (code != "SOUTH AFRICA" && code != "ENGLISH")
        FHidden.append("Sale date adjust");
    if (code == "AUSTRALIA")
        FHidden.append("Allow print zero weight");
    if (code == "VENEZUELA")
        FHidden.append("Decimal position");
    if (code != "CHINESE") {
        for (const char* key : kChineseOnly)
            FHidden.append(key);
    }
    // While the tare lock flag is on, the tare lock key and its password are hidden.
    if (FInstallation.lockTareFlag)
        FHidden += { "Lock tare function", "UnLock tare password" };
    if (!FInstallation.ticketAlign)
        FHidden.append("Tick Align");
    for (const QByteArray& box : FunctionBindings::optionBoxKeys()) {
        if (!FInstallation.captionedOptionBoxes.contains(box))
            FHidden.append(box);
    }
}

bool FunctionPageRules::visible(QByteArrayView key) const
{
    // The list is scanned in order ignoring case, so a key appended twice has no extra effect.
    for (const QByteArray& hidden : FHidden) {
        if (TextRules::equalsNoCase(hidden, key))
            return false;
    }
    return true;
}

bool FunctionPageRules::offersConstantII() const
{
    return !(FInstallation.languageCode == "SOUTH AFRICA"
             && (FInstallation.scaleModel == "LS" || FInstallation.scaleModel == "LP"));
}

void FunctionPageRules::apply(FunctionPage& page) const
{
    // Clears the masked unit bits from the page value; setNumber then masks the result to the unit
    // bits as well.
    page.setNumber(FunctionBindings::WeightUnitKey, page.number(FunctionBindings::WeightUnitKey) & ~FHiddenUnits);
    // A hidden "Rounding" is stored as 5, and a hidden "Decimal position" as 2, so the written
    // page holds those values rather than what the section had.
    if (!visible("Rounding"))
        page.setNumber("Rounding", 5);
    if (!visible("Decimal position"))
        page.setNumber("Decimal position", 2);
}
