/*
 * Keeps the six-element custom barcode in three forms: SYSTEM.CFG keys, the six function-block
 * bytes sent to a scale, and TSetBarCode values. fromIni and writeIni convert to and from the
 * keys. encode and decode convert to and from the bytes with the element table's codes, packing
 * most elements as code in the high nibble and Length in the low nibble. A mutex-guarded global
 * holds the current barcode; LoadCustomBarcode fills it at start-up, and each get or set copies
 * the whole barcode.
 */
#include "CustomBarcode.h"

#include "config/IniFile.h"
#include "config/SystemSettings.h"
#include "config/TextRules.h"

#include <QMutex>

namespace {

constexpr int kWeightId = 1;
constexpr int kConstantIIId = 10;
constexpr int kPricingModeId = 11;
constexpr int kPtId = 42;
constexpr int kChecksum2Id = 43;
constexpr quint8 kConstantIIFlag = 0xC0;
constexpr quint8 kPricingModeByte = 0xE0;
constexpr quint8 kPtCode = 0x48;
constexpr quint8 kChecksum2Code = 0x4E;
constexpr quint8 kEndMarker = 0xD0;

QByteArray nameKey(int position)
{
    // Positions are 0-based and keys 1-based: position 0 reads "BarCode1".
    return "BarCode" + QByteArray::number(position + 1);
}

QByteArray lengthKey(int position)
{
    return "BarCodeValue" + QByteArray::number(position + 1);
}

bool isWeightName(const BarcodeElementTable& table, const QByteArray& name)
{
    // The name is trimmed, so trailing blanks in a stored name do not hide the weight element.
    const TSetBarCode* entry = table.findByName(TextRules::trimmed(name));
    return entry && entry->IsWeight;
}

// Codes that stand for one element each and carry no Length: the special characters, the euro
// sign and barcode checksum 2.
bool isPlainCode(quint8 byte)
{
    // These ranges are exactly the codes of the special-character rows (24..31, 40..47, 56..62)
    // and the euro row (65) of the table.
    return (byte >= 24 && byte <= 31) || (byte >= 40 && byte <= 47) || (byte >= 56 && byte <= 62) || byte == 65
        || byte == kChecksum2Code;
}

TSetBarCode decodeByte(quint8 byte, const BarcodeElementTable& table)
{
    // Checked before the nibble split, since otherwise 8..10 would read as a weight of that
    // Length; they map to elements 15..17 (8 + 7 = 15) with their table Lengths.
    if (byte >= 8 && byte <= 10)
        return table.byId(byte + 7);
    // Also checked before the nibble split: 24 is 0x18 and would otherwise read as a weight with
    // Shift 1 and Length 8.
    if (isPlainCode(byte)) {
        const TSetBarCode* entry = table.findByCode(byte);
        TSetBarCode element = entry ? *entry : table.byId(BarcodeElementTable::NoElementId);
        element.Length = 0;
        return element;
    }
    // A zero byte is an empty position and reads as "NULL", not as a weight of Length 0.
    if (byte == 0)
        return table.byId(BarcodeElementTable::NoElementId);
    if (byte == kPricingModeByte)
        return table.byId(kPricingModeId);
    // 0x48..0x4D is PT with Length 0..5; 0x4E, checksum 2, was already taken as a plain code
    // above.
    if (byte >= kPtCode && byte <= kPtCode + 5) {
        TSetBarCode element = table.byId(kPtId);
        element.Length = byte - kPtCode;
        return element;
    }
    // The rest split into code and Length, e.g. 0x53 is the element with code 5 and Length 3.
    const int high = byte >> 4;
    const quint8 low = byte & 0x0F;
    if (high <= 3) {
        // The weight/quantity element is written as Shift * 16 + Length; no other element has a
        // code of 1..3, so the high nibble is its Shift.
        TSetBarCode element = table.byId(kWeightId);
        element.Enabled = true;
        element.IsWeight = true;
        element.Length = low;
        // Example: 0x26 gives Shift 2 and Length 6.
        element.Shift = high;
        return element;
    }
    // 0xC0..0xCF is constant II, its Length the low nibble, e.g. 0xC5 gives 5.
    if (high == 0x0C) {
        TSetBarCode element = table.byId(kConstantIIId);
        element.Length = byte - kConstantIIFlag;
        return element;
    }
    // For a code shared by two rows the earlier row wins (code 4 gives element 2). A code without
    // a row, such as the 0xD0 end marker's high nibble, gives "NULL".
    const TSetBarCode* entry = table.findByCode(static_cast<quint8>(high));
    if (!entry)
        return table.byId(BarcodeElementTable::NoElementId);
    TSetBarCode element = *entry;
    element.Enabled = true;
    element.IsWeight = false;
    element.Length = low;
    return element;
}

QMutex gCustomBarcodeMutex;
TCustomBarcode gCustomBarcode;

} // namespace

TCustomBarcode TCustomBarcode::fromIni(const IniFile& ini, QByteArrayView section, const BarcodeElementTable& table,
                                       const QByteArray& missingName)
{
    TCustomBarcode barcode;
    for (int i = 0; i < Size; ++i) {
        // missingName is used only when the key is absent.
        const QByteArray text = ini.readString(section, nameKey(i), missingName);
        // "__" separates the name from the Shift; only the single character after it is read, and
        // a non-digit gives Shift 0.
        const qsizetype mark = text.indexOf("__");
        TSetBarCode element;
        element.Name = mark < 0 ? text : text.left(mark);
        const TSetBarCode* entry = table.findByName(element.Name);
        if (mark >= 0) {
            element.Shift = TextRules::toIntDef(text.mid(mark + 2, 1), 0);
            // IsWeight is set only when the suffix exists and the name is the weight element;
            // encode tests the name itself, so a weight name without the suffix still encodes as
            // weight.
            element.IsWeight = entry && entry->IsWeight;
        }
        // Length is taken as stored, not clamped to the element's MaxLength.
        element.Length = static_cast<quint8>(ini.readInteger(section, lengthKey(i), 0));
        element.Code = entry ? entry->Code : 0;
        // An unknown name keeps the text that was read but gets Id 14, Code 0 and MaxLength 0.
        element.Id = entry ? entry->Id : BarcodeElementTable::NoElementId;
        element.MaxLength = entry ? entry->MaxLength : 0;
        element.Enabled = true;
        barcode.Elements[i] = element;
    }
    return barcode;
}

bool TCustomBarcode::writeIni(IniFile& ini, QByteArrayView section) const
{
    bool saved = true;
    for (int i = 0; i < Size; ++i) {
        const TSetBarCode& element = Elements[i];
        QByteArray name = element.Name;
        if (element.IsWeight)
            name += "__" + QByteArray::number(element.Shift);
        // Every key is still written after a failure, and the result stays false once any write
        // has failed.
        saved = ini.writeString(section, nameKey(i), name) && saved;
        saved = ini.writeInteger(section, lengthKey(i), element.Length) && saved;
    }
    return saved;
}

QByteArray TCustomBarcode::encode(const BarcodeElementTable& table) const
{
    QByteArray bytes(Size, '\0');
    int digitSum = 0;
    bool constantFlag = false;
    for (int i = 0; i < Size; ++i) {
        const TSetBarCode& e = Elements[i];
        quint32 byte = 0;
        // Ids 15..41 (the fixed fields and the special characters) go out as their table code
        // alone.
        if (e.Id >= 15 && e.Id <= 41 && e.Enabled) {
            byte = e.Code;
        } else if (isWeightName(table, e.Name)) {
            // Example: Shift 2 and Length 5 give 0x25.
            byte = static_cast<quint32>(e.Shift) * 16 + e.Length;
            // Digits after a constant II element are left out of the sum written with the end
            // marker.
            if (!constantFlag)
                digitSum += e.Length;
        } else if (e.Id == kPtId) {
            // PT's code 0x48 plus its Length, e.g. Length 3 gives 0x4B.
            byte = e.Code + e.Length;
        } else if (e.Id == kChecksum2Id) {
            byte = kChecksum2Code;
        } else if (e.Id == kConstantIIId && e.Enabled) {
            // Example: Length 5 gives 0xC5.
            byte = e.Length | kConstantIIFlag;
            constantFlag = true;
        } else if (e.Id == kPricingModeId && e.Enabled) {
            byte = kPricingModeByte;
        } else {
            const TSetBarCode* entry = table.findByName(TextRules::trimmed(e.Name));
            // A disabled constant II or pricing mode also reaches this branch; a name not in the
            // table gives code 0, so the byte is the Length alone.
            byte = (entry ? entry->Code : 0u) * 16 + e.Length;
            if (!constantFlag)
                digitSum += e.Length;
        }
        bytes[i] = static_cast<char>(byte & 0xFF);
    }
    if (constantFlag) {
        // Finds the last non-zero byte; the marker goes in the first zero after it, and is not
        // written when all six bytes are in use.
        qsizetype last = Size - 1;
        while (last >= 0 && bytes[last] == '\0')
            --last;
        if (last + 1 < Size)
            bytes[last + 1] = static_cast<char>((digitSum & 0xFF) | kEndMarker);
    }
    return bytes;
}

TCustomBarcode TCustomBarcode::decode(QByteArrayView bytes, const BarcodeElementTable& table)
{
    TCustomBarcode barcode;
    for (int i = 0; i < Size; ++i) {
        // Missing bytes read as zero, so a short input fills the remaining positions with "NULL".
        const quint8 byte = i < bytes.size() ? static_cast<quint8>(bytes[i]) : 0;
        barcode.Elements[i] = decodeByte(byte, table);
    }
    return barcode;
}

TCustomBarcode CustomBarcode()
{
    QMutexLocker lock(&gCustomBarcodeMutex);
    return gCustomBarcode;
}

void SetCustomBarcode(const TCustomBarcode& barcode)
{
    QMutexLocker lock(&gCustomBarcodeMutex);
    gCustomBarcode = barcode;
}

void LoadCustomBarcode(const SystemSettings& settings)
{
    // Without a settings file the current barcode stays as it is.
    if (!settings.SettingsFile)
        return;
    SetCustomBarcode(TCustomBarcode::fromIni(*settings.SettingsFile, "Set BarCode",
                                             BarcodeElementTable::fromSettings(settings)));
}
