/*
 * Provides the widget-free logic of the type-99 editor. It decides which elements a list offers
 * and which detail controls an element shows, and how choosing an element or changing a control
 * rewrites the TSetBarCode. It also builds the preview text and digit total. Every setter clamps
 * to the element's detail limits and then calls refresh, so Code and the weight flag follow the
 * element's name in the table. For the three elements with a checksum box, Length holds the digit
 * count in its low three bits and the checksum flag in bit 3.
 */
#include "CustomBarcodeEditing.h"

#include "config/TextRules.h"

#include <algorithm>

namespace CustomBarcodeEditing {

namespace {

// Element numbers as used for TSetBarCode::Id.
enum Element {
    Weight = 1,
    ItemCode = 3,
    TotalPrice = 4,
    UnitPrice = 5,
    Constant = 6,
    Checksum = 7,
    ConstantII = 10,
    PricingMode = 11,
    Date = 13,
    NoElement = 14,
    FirstFixed = 15, // the fixed GS1 fields 15..17
    LastFixed = 17,
    FirstSpecial = 18,
    LastSpecial = 41,
    Pt = 42,
    Checksum2 = 43,
};

bool hasCheckSum(int id)
{
    // These three keep the checksum flag in bit 3 of Length.
    return id == Weight || id == TotalPrice || id == UnitPrice;
}

bool hasNoDetails(int id)
{
    // These elements show no controls at all, and chosen takes them straight from the table.
    return id == PricingMode || (id >= FirstFixed && id <= LastFixed) || id == NoElement;
}

bool hasNoLength(int id)
{
    // These show no Length box; the checksum and shift flags are still computed for them, false
    // here.
    return hasNoDetails(id) || id == Date || (id >= FirstSpecial && id <= LastSpecial) || id == Checksum2;
}

void refresh(TSetBarCode& element, const BarcodeElementTable& table)
{
    // An unknown name leaves Code and IsWeight unchanged but still enables the element.
    if (const TSetBarCode* entry = table.findByName(TextRules::trimmed(element.Name))) {
        element.Code = entry->Code;
        element.IsWeight = entry->IsWeight;
    }
    element.Enabled = true;
}

void raiseToShift(TSetBarCode& element)
{
    // Only the digit bits are compared with Shift; e.g. Length 0x0A (2 digits, checksum on) with
    // Shift 3 becomes 0x0B, keeping the checksum bit.
    if (element.Id == Weight && (element.Length & 7) < element.Shift)
        element.Length = static_cast<quint8>((element.Length & CheckSumBit) | element.Shift);
}

QString number(int value)
{
    return QString::number(value);
}

} // namespace

QList<int> offeredIds(const BarcodeElementTable& table, bool offersConstantII)
{
    QList<int> ids;
    for (const TSetBarCode& entry : table.entries()) {
        // Entries disabled in the table are never offered.
        if (entry.Enabled && (entry.Id != ConstantII || offersConstantII))
            ids.append(entry.Id);
    }
    return ids;
}

Details detailsOf(const TSetBarCode& element)
{
    Details details;
    const int id = element.Id;
    if (hasNoDetails(id))
        return details;
    details.checkSum = hasCheckSum(id);
    details.shift = id == Weight;
    if (hasNoLength(id))
        return details;
    details.length = true;
    // The two constants and the checksum element allow Length 0; every other element needs at
    // least one digit.
    details.lengthMinimum = id == Constant || id == Checksum || id == ConstantII ? 0 : 1;
    // max keeps the range non-empty when MaxLength is below the minimum, e.g. MaxLength 0 gives
    // 1..1.
    details.lengthMaximum = std::max(details.lengthMinimum, element.MaxLength);
    details.lengthCaptionKey = id == Constant || id == ConstantII ? "sValue" : "sLength";
    if (id == Checksum)
        details.lengthHintKey = "sCheckSum";
    return details;
}

TSetBarCode chosen(const BarcodeElementTable& table, int id, const TSetBarCode& current)
{
    // Choosing the same element again keeps the user's values, except for "NULL" and elements
    // without details, which are always taken fresh from the table.
    if (id == current.Id && id != NoElement && !hasNoDetails(id))
        return current;
    TSetBarCode element = table.byId(id);
    if (id == NoElement) {
        element.Enabled = false;
        return element;
    }
    if (hasNoDetails(id))
        return element;
    const Details details = detailsOf(element);
    if (details.length)
        element.Length = static_cast<quint8>(std::clamp<int>(element.Length, details.lengthMinimum, details.lengthMaximum));
    refresh(element, table);
    return element;
}

int shownLength(const TSetBarCode& element)
{
    // Example: 0x0D shows 5.
    return hasCheckSum(element.Id) ? element.Length & 7 : element.Length;
}

bool checkSumTicked(const TSetBarCode& element)
{
    return hasCheckSum(element.Id) && (element.Length & CheckSumBit) != 0;
}

void setLength(TSetBarCode& element, int shown, const BarcodeElementTable& table)
{
    const Details details = detailsOf(element);
    // For checksum elements only the low three bits of the clamped value are stored, beside the
    // kept checksum bit.
    const int value = std::clamp(shown, details.lengthMinimum, details.lengthMaximum);
    if (hasCheckSum(element.Id))
        element.Length = static_cast<quint8>((element.Length & CheckSumBit) | (value & 7));
    else
        element.Length = static_cast<quint8>(value);
    raiseToShift(element);
    refresh(element, table);
}

void setCheckSum(TSetBarCode& element, bool ticked, const BarcodeElementTable& table)
{
    if (!hasCheckSum(element.Id))
        return;
    // Only bit 3 changes; the digit count stays.
    element.Length = static_cast<quint8>(ticked ? element.Length | CheckSumBit : element.Length & ~CheckSumBit);
    refresh(element, table);
}

void setShift(TSetBarCode& element, int shift, const BarcodeElementTable& table)
{
    if (element.Id != Weight)
        return;
    // Shift is held to 0..3, and the Length is then raised to at least the Shift.
    element.Shift = std::clamp(shift, 0, MaxShift);
    raiseToShift(element);
    refresh(element, table);
}

Preview preview(const TCustomBarcode& barcode, const QString& endText)
{
    const QString spaces(3, QLatin1Char(' '));
    Preview result;
    for (int i = 0; i < TCustomBarcode::Size; ++i) {
        const TSetBarCode& e = barcode.Elements[i];
        // The first "NULL" ends the row; later labels stay empty and add no digits.
        if (e.Id == NoElement) {
            result.labels[i] = endText;
            break;
        }
        const int length = e.Length;
        const int low = length & 7;
        const bool check = (length & CheckSumBit) != 0;
        QString suffix;
        int digits = 0;
        switch (e.Id) {
        case Constant:
            // A constant counts two digits whatever its Length.
            suffix = QStringLiteral("[2") + number(length) + QStringLiteral("](2)");
            digits = 2;
            break;
        case Checksum:
        case PricingMode:
            // Checksum and pricing mode show and count the low three bits.
            suffix = QLatin1Char('(') + number(low) + QLatin1Char(')') + spaces;
            digits = low;
            break;
        case ConstantII:
            suffix = QLatin1Char('[') + number(length) + QStringLiteral("](1)");
            digits = 1;
            break;
        case Date:
            suffix = QStringLiteral("(1)");
            digits = 1;
            break;
        case Pt:
            suffix = QLatin1Char('(') + number(length) + QLatin1Char(')');
            digits = 1;
            break;
        case Weight: {
            QString mask(low, QLatin1Char('X'));
            // The dot goes Shift places from the right, e.g. Length 5 with Shift 2 gives "XXX.XX";
            // a Shift beyond the length puts it in front.
            if (e.Shift > 0)
                mask.insert(std::max(0, low - e.Shift), QLatin1Char('.'));
            suffix = QLatin1Char('(') + mask + QLatin1Char(')') + (check ? QStringLiteral("[1]") : spaces);
            digits = low + (check ? 1 : 0);
            break;
        }
        case ItemCode:
            suffix = QLatin1Char('(') + number(length) + QLatin1Char(')') + spaces;
            digits = length;
            break;
        case TotalPrice:
        case UnitPrice:
            suffix = QLatin1Char('(') + number(low) + QLatin1Char(')') + (check ? QStringLiteral("[1]") : spaces);
            digits = low + (check ? 1 : 0);
            break;
        default:
            if (e.Id >= FirstFixed && e.Id <= LastFixed) {
                suffix = QLatin1Char('(') + number(length) + QLatin1Char(')');
                digits = length;
            } else if (length > 0) {
                suffix = QLatin1Char('(') + number(low) + QLatin1Char(')') + spaces;
                digits = low;
            }
            break;
        }
        // nameText picks GBK for built-in names and the installation's page for names from the
        // settings.
        result.labels[i] = BarcodeElementTable::nameText(e.Name) + suffix;
        result.digits += digits;
    }
    return result;
}

} // namespace CustomBarcodeEditing
