/*
 * Handles the ten extended custom barcodes, each stored as a format string with one character per
 * digit. Each character stands for an element: a digit for constant II, letters and special
 * characters for fixed elements. acceptKey and checkFormat check typing and whole formats against
 * the kind, the length the format must have. BuildExtendedElements turns each format into at most
 * FieldsPerBarcode elements, merging runs of one letter into one element. encodeBarcode and
 * encodeBlocks pack those elements into two ScalePacket data blocks, and regenerated writes
 * formats back from the elements.
 */
#include "ExtendedBarcodes.h"

#include "config/TextRules.h"
#include "link/ScalePacket.h"

#include <algorithm>

namespace ExtendedBarcodes {

namespace {

constexpr int kWeightId = 1;
constexpr int kChecksumId = 7;
constexpr int kConstantIIId = 10;
constexpr int kPricingModeId = 11;
constexpr int kPtId = 42;
constexpr int kChecksum2Id = 43;
constexpr quint8 kConstantIIFlag = 0xC0;
constexpr quint8 kPricingModeByte = 0xE0;
constexpr char kEuro = '\x80';
constexpr int kEan13 = 13;

struct FormatCharacter {
    char c;
    int element;
};

// Each letter or special character names one element Id; the table is searched in order, so the
// first match wins.
const FormatCharacter kCharacters[] = {
    { 'W', kWeightId }, { 'D', 2 }, { 'I', 3 }, { 'P', 4 }, { 'U', 5 }, { 'C', kChecksumId }, { 'L', 8 },
    { 'R', 9 }, { 'T', kPtId }, { 'J', kChecksum2Id }, { '#', 18 }, { '$', 20 }, { '%', 21 }, { '&', 22 },
    { '+', 26 }, { '@', 33 }, { kEuro, 41 },
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char upper(char c)
{
    // ASCII letters only; other bytes such as 0x80 pass through unchanged.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

qsizetype countOf(QByteArrayView text, bool (*test)(char))
{
    return std::count_if(text.begin(), text.end(), test);
}

bool isWeight(const TSetBarCode& element, const BarcodeElementTable& table)
{
    const TSetBarCode* entry = table.findByName(TextRules::trimmed(element.Name));
    return entry && entry->IsWeight;
}

Problem lengthNotLess(int kind)
{
    // The message key goes with the kind as its one argument.
    return { "sBarcodeLenNotLess", { QString::number(kind) } };
}

} // namespace

TSetBarCode noElement()
{
    TSetBarCode element;
    // Id 0 marks an unused field; encodeBarcode and regenerated stop at the first one. This is not
    // element 14.
    element.Id = 0;
    element.Enabled = false;
    return element;
}

bool isSpecial(char c)
{
    return c == '#' || c == '$' || c == '%' || c == '&' || c == '+' || c == '@' || c == kEuro;
}

int elementOfCharacter(char c, bool showPT)
{
    // Every digit is constant II, its value the digit itself.
    if (isDigit(c))
        return kConstantIIId;
    for (const FormatCharacter& entry : kCharacters) {
        if (entry.c == c)
            return entry.element == kPtId && !showPT ? 0 : entry.element;
    }
    return 0;
}

char characterOfElement(int id)
{
    for (const FormatCharacter& entry : kCharacters) {
        if (entry.element == id)
            return entry.c;
    }
    return 0;
}

QList<ExtendedBarcodeRecord> completed(const QList<ExtendedBarcodeRecord>& records)
{
    QList<ExtendedBarcodeRecord> table;
    // The result always has Count records in number order; records outside the range are dropped,
    // the first of duplicates wins, and a missing number gets a default record.
    for (int number = FirstNumber; number < FirstNumber + Count; ++number) {
        const auto found = std::find_if(records.begin(), records.end(),
                                        [number](const ExtendedBarcodeRecord& r) { return r.BarcordNo == number; });
        ExtendedBarcodeRecord record;
        if (found != records.end())
            record = *found;
        record.BarcordNo = number;
        table.append(record);
    }
    return table;
}

std::optional<char> acceptKey(QByteArrayView text, char key, int kind, bool showPT)
{
    const char c = upper(key);
    // A format may hold only one checksum letter, in either case.
    if (c == 'C' && (text.contains('C') || text.contains('c')))
        return std::nullopt;
    if (isDigit(c) && countOf(text, isDigit) >= MaxDigits)
        return std::nullopt;
    if (isSpecial(c) && countOf(text, isSpecial) >= MaxSpecials)
        return std::nullopt;
    // Once the text has kind characters no further key is accepted; characters with no element are
    // refused too.
    if (text.size() >= kind || elementOfCharacter(c, showPT) == 0)
        return std::nullopt;
    return c;
}

FormatCheck checkFormat(QByteArrayView text, int kind, bool showPT, const BarcodeElementTable& table)
{
    FormatCheck check;
    check.format = TextRules::asciiUpper(text);
    // A non-empty format shorter than kind is rejected; a longer one is cut to kind. E.g. kind 13
    // with "WWWWW" gives sBarcodeLenNotLess.
    if (!check.format.isEmpty() && check.format.size() < kind) {
        check.problem = lengthNotLess(kind);
        return check;
    }
    check.format.truncate(kind);

    int fields = 0;
    char runLetter = 0; // the letter of the field being read; 0 after a digit or a special character
    int runLength = 0;
    for (const char c : std::as_const(check.format)) {
        const int id = elementOfCharacter(c, showPT);
        if (id == 0) {
            check.problem = Problem { "sBarcodeFormatErr", {} };
            return check;
        }
        // Each digit and each special character is a field of its own and breaks any letter run,
        // so "WW1WW" counts three fields.
        if (isDigit(c) || isSpecial(c)) {
            ++fields;
            runLetter = 0;
            continue;
        }
        if (c == runLetter) {
            const TSetBarCode element = table.byId(id);
            // Example: if the weight's MaxLength is 6, a seventh W in one run fails.
            if (++runLength > element.MaxLength) {
                check.problem = Problem { "sBarcodeLenErr",
                                          { BarcodeElementTable::nameText(element.Name), QString::number(element.MaxLength) } };
                return check;
            }
            continue;
        }
        // A letter starts a new field whenever it is not the run's letter, even if it appeared
        // earlier in the format.
        ++fields;
        runLetter = c;
        runLength = 1;
    }
    // The field count is reported only after every character has passed.
    if (fields > FieldsPerBarcode)
        check.problem = Problem { "sBarcodeMaxFieldsMore", { QString::number(fields), QString::number(FieldsPerBarcode) } };
    return check;
}

FormatCheck changeKind(QByteArrayView format, int kind)
{
    FormatCheck check;
    check.format = format.toByteArray();
    // The same length rule as checkFormat, without upper-casing or checking characters.
    if (!check.format.isEmpty() && check.format.size() < kind)
        check.problem = lengthNotLess(kind);
    else
        check.format.truncate(kind);
    return check;
}

std::optional<Problem> checkRecord(const ExtendedBarcodeRecord& record, bool showPT, const BarcodeElementTable& table)
{
    const QByteArray format = TextRules::trimmed(record.barcodeFormat);
    // A blank format marks an unused record and always passes.
    if (format.isEmpty())
        return std::nullopt;
    const FormatCheck check = checkFormat(format, record.BarcodeKind, showPT, table);
    if (check.problem)
        return check.problem;
    // checkFormat cuts a long format to kind; checkSave compares the untruncated length, so a
    // format one character too long still fails here.
    return checkSave({ record });
}

std::optional<Problem> checkSave(const QList<ExtendedBarcodeRecord>& records)
{
    for (const ExtendedBarcodeRecord& record : records) {
        const QByteArray format = TextRules::trimmed(record.barcodeFormat);
        // Example: a 14-character format with kind 13 fails, naming the record's number and kind.
        if (!format.isEmpty() && format.size() != record.BarcodeKind)
            return Problem { "sBarcodeLenNotEqual", { QString::number(record.BarcordNo), QString::number(record.BarcodeKind) } };
    }
    return std::nullopt;
}

Elements BuildExtendedElements(const QList<ExtendedBarcodeRecord>& records, const BarcodeElementTable& table)
{
    Elements elements;
    // Every field starts as Id 0, so unused barcodes encode to zero bytes.
    elements.fill(noElement());
    for (int k = 0; k < std::min<int>(Count, static_cast<int>(records.size())); ++k) {
        const ExtendedBarcodeRecord& record = records.at(k);
        // Read in upper case, as the check reads it: a format stored in lower case is the
        // barcode the check passed, not one without its lower-case fields.
        const QByteArray format = TextRules::asciiUpper(TextRules::trimmed(record.barcodeFormat));
        // An all-'0' format of the kind's length counts as unused, like an empty one.
        if (format.isEmpty() || format == QByteArray(record.BarcodeKind, '0'))
            continue;
        // Barcode k owns FieldsPerBarcode consecutive slots of the flat array.
        TSetBarCode* barcode = elements.data() + FieldsPerBarcode * k;
        int used = 0;
        char previous = 0; // the letter whose element was added last; 0 after a digit or special
        for (qsizetype i = 0; i < format.size(); ++i) {
            const char c = format.at(i);
            // In a 13-digit barcode a C in the last position is skipped and adds no element.
            if (record.BarcodeKind == kEan13 && i == kEan13 - 1 && c == 'C')
                continue;
            const int id = elementOfCharacter(c, true);
            if (id == 0)
                continue;
            // previous holds a letter only after its element was added, so used is at least 1
            // here; characters beyond MaxLength are dropped.
            if (c == previous) {
                TSetBarCode& last = barcode[used - 1];
                if (last.Length < last.MaxLength)
                    ++last.Length;
                continue;
            }
            // Further new fields are dropped once all slots are full.
            if (used == FieldsPerBarcode)
                break;
            TSetBarCode element = table.byId(id);
            if (isDigit(c)) {
                // The digit's value becomes constant II's Length: '7' gives 7.
                element.Length = static_cast<quint8>(c - '0');
                previous = 0;
            } else {
                element.Length = 1;
                if (element.IsWeight)
                    element.Shift = record.QtyWeightoff;
                // Special characters reset previous, so "##" gives two one-character elements
                // rather than one of Length 2.
                previous = isSpecial(c) ? 0 : c;
            }
            barcode[used++] = element;
        }
    }
    return elements;
}

QByteArray encodeBarcode(const TSetBarCode* elements, const BarcodeElementTable& table)
{
    QByteArray bytes(FieldsPerBarcode, '\0');
    for (int j = 0; j < FieldsPerBarcode; ++j) {
        const TSetBarCode& e = elements[j];
        if (e.Id == 0)
            break;
        quint32 byte = 0;
        // Unlike TCustomBarcode::encode, checksum 2 goes out as its table code here, and PT is
        // tested before weight.
        if (((e.Id >= 15 && e.Id <= 41) || e.Id == kChecksum2Id) && e.Enabled) {
            byte = e.Code;
        } else if (e.Id == kPtId) {
            byte = e.Code + e.Length;
        } else if (isWeight(e, table)) {
            // Example: Shift 2 and Length 5 give 0x25.
            byte = static_cast<quint32>(e.Shift) * 16 + e.Length;
        } else if (e.Id == kConstantIIId && e.Enabled) {
            byte = e.Length | kConstantIIFlag;
        } else if (e.Id == kPricingModeId && e.Enabled) {
            byte = kPricingModeByte;
        } else {
            const TSetBarCode* entry = table.findByName(TextRules::trimmed(e.Name));
            // Example: code 5 and Length 3 give 0x53.
            byte = (entry ? entry->Code : 0u) * 16 + e.Length;
        }
        bytes[j] = static_cast<char>(byte & 0xFF);
    }
    return bytes;
}

std::array<QByteArray, 2> encodeBlocks(const Elements& elements, const BarcodeElementTable& table)
{
    std::array<QByteArray, 2> blocks { QByteArray(ScalePacket::DataSize, '\0'), QByteArray(ScalePacket::DataSize, '\0') };
    for (int k = 0; k < Count; ++k) {
        const QByteArray bytes = encodeBarcode(elements.data() + FieldsPerBarcode * k, table);
        // Barcode k goes to block k / BarcodesPerBlock at byte FieldsPerBarcode * (k %
        // BarcodesPerBlock).
        blocks[k / BarcodesPerBlock].replace(FieldsPerBarcode * (k % BarcodesPerBlock), FieldsPerBarcode, bytes);
    }
    return blocks;
}

QByteArray imageRecords(const std::array<QByteArray, 2>& blocks)
{
    // The two packets are concatenated, first block first.
    return ScalePacket::build(FirstBlockCommand, FirstBlockAddress, blocks[0])
        + ScalePacket::build(SecondBlockCommand, SecondBlockAddress, blocks[1]);
}

QList<ExtendedBarcodeRecord> regenerated(const QList<ExtendedBarcodeRecord>& records, const BarcodeElementTable& table)
{
    const Elements elements = BuildExtendedElements(records, table);
    // The records are copied, so entries past Count stay as they were.
    QList<ExtendedBarcodeRecord> result = records;
    for (int k = 0; k < std::min<int>(Count, static_cast<int>(result.size())); ++k) {
        ExtendedBarcodeRecord& record = result[k];
        QByteArray format;
        for (int j = 0; j < FieldsPerBarcode; ++j) {
            const TSetBarCode& e = elements[FieldsPerBarcode * k + j];
            if (e.Id == 0)
                break;
            if (isWeight(e, table)) {
                // The weight becomes Length W's, and its Shift goes back into QtyWeightoff.
                format += QByteArray(e.Length, 'W');
                record.QtyWeightoff = e.Shift;
            } else if (e.Id == kConstantIIId) {
                // Constant II becomes the digit of its Length.
                format += QByteArray::number(e.Length);
            } else {
                // Every other element repeats its character Length times; a special character's
                // Length of 1 gives one character.
                format += QByteArray(e.Length, characterOfElement(e.Id));
            }
        }
        record.barcodeFormat = format;
        // The kind becomes the new format's length, but never below 13; an empty format gives kind
        // 13.
        record.BarcodeKind = std::max<int>(static_cast<int>(format.size()), kEan13);
    }
    return result;
}

} // namespace ExtendedBarcodes
