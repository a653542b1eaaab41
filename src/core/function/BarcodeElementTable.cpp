/*
 * Builds the 43-element barcode table from a fixed array and converts each UTF-8 name to GBK
 * bytes. The settings can then replace names and switch every element on. Lookups go by number
 * (falling back to the "NULL" element), by trimmed name or by code. nameText compares name bytes
 * with a once-built copy of the built-in table to decide which code page turns them into text.
 */
#include "BarcodeElementTable.h"

#include "config/CodePage.h"
#include "config/SystemSettings.h"
#include "config/TextRules.h"

namespace {

// One row per element in element-number order; the row index plus one becomes the element's Id.
struct ElementData {
    const char* name; // UTF-8; stored as GBK
    int code;
    int maxLength;
    bool enabled;
    int length;
};

// Codes repeat across rows (0 in rows 1 and 14, 4 in rows 2 and 13, 8..10 in rows 6..8 and
// 15..17), so findByCode always returns the earlier row.
const ElementData kElements[BarcodeElementTable::Count] = {
    { "数(重)量", 0, 6, true, 0 },
    { "部门", 4, 3, true, 0 },
    { "货号", 5, 10, true, 0 },
    { "总价", 6, 7, true, 0 },
    { "单价", 7, 7, true, 0 },
    { "常数", 8, 9, true, 0 },
    { "条码校验和", 9, 1, true, 0 },
    { "生鲜码", 10, 6, true, 0 },
    { "折扣", 11, 2, true, 0 },
    { "常数II", 0xC0, 9, true, 0 },
    { "计价方式", 0xE0, 1, true, 1 },
    { "序号", 15, 5, true, 0 },
    { "日期", 4, 6, true, 6 },
    { "NULL", 0, 0, true, 0 },
    { "3103WWW.WWW", 8, 6, true, 10 },
    { "13YYMMDD", 9, 6, true, 8 },
    { "93IIIII", 10, 5, true, 7 },
    { "#", 24, 1, true, 0 },
    { "!", 25, 1, false, 0 },
    { "$", 26, 1, true, 0 },
    { "%", 27, 1, true, 0 },
    { "&", 28, 1, true, 0 },
    { "(", 29, 1, false, 0 },
    { ")", 30, 1, false, 0 },
    { "*", 31, 1, false, 0 },
    { "+", 40, 1, true, 0 },
    { "-", 41, 1, false, 0 },
    { "/", 42, 1, false, 0 },
    { "<", 43, 1, false, 0 },
    { "=", 44, 1, false, 0 },
    { ">", 45, 1, false, 0 },
    { "?", 46, 1, false, 0 },
    { "@", 47, 1, true, 0 },
    { "[", 56, 1, false, 0 },
    { "\\", 57, 1, false, 0 },
    { "]", 58, 1, false, 0 },
    { "^", 59, 1, false, 0 },
    { "_", 60, 1, false, 0 },
    { "{", 61, 1, false, 0 },
    { "}", 62, 1, false, 0 },
    { nullptr, 65, 1, true, 0 }, // the single byte 0x80: the euro sign of the Chinese code page
    { "PT", 0x48, 5, true, 0 },
    { "条码校验和2", 0x4E, 1, true, 0 },
};

} // namespace

BarcodeElementTable BarcodeElementTable::builtIn()
{
    BarcodeElementTable table;
    for (int i = 0; i < Count; ++i) {
        const ElementData& data = kElements[i];
        TSetBarCode element;
        // Ids are 1-based, which is what byId relies on when it indexes FEntries[id - 1].
        element.Id = i + 1;
        // A null name is never passed to fromUtf8; that entry gets the one raw byte, not a
        // code-page conversion.
        element.Name = data.name ? CodePage::textToGbk(QString::fromUtf8(data.name)) : QByteArray(1, '\x80');
        element.Code = static_cast<quint8>(data.code);
        element.MaxLength = data.maxLength;
        element.Length = static_cast<quint8>(data.length);
        // Only the first row carries the weight flag; the name-based weight checks in the encoders
        // depend on it.
        element.IsWeight = i == 0;
        element.Enabled = data.enabled;
        table.FEntries.append(element);
    }
    return table;
}

BarcodeElementTable BarcodeElementTable::fromSettings(const SystemSettings& settings)
{
    // Settings can only rename elements or enable them; Ids, codes and lengths stay built in, and
    // an empty name in the settings keeps the built-in one.
    BarcodeElementTable table = builtIn();
    for (int i = 0; i < Count; ++i) {
        if (!settings.BarcodeElementNames[i].isEmpty())
            table.FEntries[i].Name = settings.BarcodeElementNames[i];
        if (settings.AllBarcodeElementsEnabled)
            table.FEntries[i].Enabled = true;
    }
    return table;
}

TSetBarCode BarcodeElementTable::byId(int id) const
{
    // Any number outside 1..size, including 0 and negatives, gives a copy of element 14 instead of
    // failing.
    if (id < 1 || id > FEntries.size())
        return FEntries[NoElementId - 1];
    return FEntries[id - 1];
}

const TSetBarCode* BarcodeElementTable::findByName(const QByteArray& name) const
{
    for (const TSetBarCode& element : FEntries) {
        // Only the stored name is trimmed; the argument is compared as given, so callers trim it
        // themselves.
        if (TextRules::trimmed(element.Name) == name)
            return &element;
    }
    return nullptr;
}

const TSetBarCode* BarcodeElementTable::findByCode(quint8 code) const
{
    for (const TSetBarCode& element : FEntries) {
        if (element.Code == code)
            return &element;
    }
    return nullptr;
}

QString BarcodeElementTable::nameText(QByteArrayView name)
{
    // Built once on first use and holding only the built-in names, never the ones from the
    // settings.
    static const BarcodeElementTable builtInNames = builtIn();
    for (const TSetBarCode& element : builtInNames.FEntries) {
        // An exact byte match with a built-in name means GBK bytes; anything else, such as a name
        // from the settings, goes through the installation's code page.
        if (element.Name == name)
            return CodePage::gbkToText(name);
    }
    return CodePage::toText(name);
}
