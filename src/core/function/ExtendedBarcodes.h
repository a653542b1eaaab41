#pragma once

#include "BarcodeElementTable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>

#include <array>
#include <optional>

// One of the ten extended custom barcodes 101..110 (barcode types a PLU can name besides 99).
struct ExtendedBarcodeRecord {
    int BarcordNo = 101;
    // The barcode's length in characters: one of ExtendedBarcodes::Kinds.
    int BarcodeKind = 13;
    // One character per barcode character (see ExtendedBarcodes::elementOfCharacter); bytes of
    // the legacy code page, upper case. Empty: the barcode is not in use.
    QByteArray barcodeFormat;
    // Decimal shift of the weight/quantity field.
    int QtyWeightoff = 0;

    bool operator==(const ExtendedBarcodeRecord&) const = default;
};

// The extended custom barcodes: format strings typed by the operator, checked, turned into
// barcode elements and written to the scale as two 256-byte blocks.
//
// A format is read from the left. A run of one letter is one field (its element, as long as the
// run); every digit is a constant field of that value, every special character a field of its
// own. A barcode has at most six fields.
namespace ExtendedBarcodes {

constexpr int Count = 10;
constexpr int FirstNumber = 101;
constexpr int FieldsPerBarcode = 6;
constexpr int ElementCount = Count * FieldsPerBarcode;
constexpr int BarcodesPerBlock = 5;
constexpr std::array<int, 6> Kinds { 8, 9, 10, 13, 18, 26 };
constexpr int DefaultKind = 13;
constexpr int MaxDigits = 3; // constants a format may hold
constexpr int MaxSpecials = 2; // special characters a format may hold
// The two block writes to the scale: the barcodes 101..105, then 106..110.
constexpr quint8 FirstBlockCommand = 90;
constexpr quint16 FirstBlockAddress = 0;
constexpr quint8 SecondBlockCommand = 91;
constexpr quint16 SecondBlockAddress = 256;
// The two blocks as scale image records, as tessra-cli build-barcodes writes them.
inline constexpr char ImageFileName[] = "EXTBARCODE.USR";

using Elements = std::array<TSetBarCode, ElementCount>;

// A message to show: a key of the language file's "Strings" and the values for its markers.
struct Problem {
    QByteArray key;
    QStringList values;
    bool operator==(const Problem&) const = default;
};

// The element of BarcodeElementTable that a format character stands for; 0 for a character that
// is none ("T" only when the PT element is shown). Letters count in upper case only.
int elementOfCharacter(char c, bool showPT);
// The format character of an element; 0 for an element that has none.
char characterOfElement(int id);
bool isSpecial(char c);

// The ten records 101..110 in order: those of records by number, the missing ones empty with
// the default kind. Records with other numbers are left out.
QList<ExtendedBarcodeRecord> completed(const QList<ExtendedBarcodeRecord>& records);

// A key typed into the format cell holding text: the character to insert (a letter in upper
// case), or nothing when the key is refused. Backspace is not a key here: it is always taken.
std::optional<char> acceptKey(QByteArrayView text, char key, int kind, bool showPT);

struct FormatCheck {
    QByteArray format; // upper case, cut to the kind
    std::optional<Problem> problem; // set: the format is refused
};
// The check when the format cell is left: a format shorter than its kind ("sBarcodeLenNotLess"),
// a character that is no format character ("sBarcodeFormatErr"), a field longer than its
// element's MaxLength ("sBarcodeLenErr") and more than six fields ("sBarcodeMaxFieldsMore") are
// refused. A longer format is cut to the kind. The empty format passes.
FormatCheck checkFormat(QByteArrayView text, int kind, bool showPT, const BarcodeElementTable& table);

// A new kind for a record: the format cut to it, or "sBarcodeLenNotLess" when a non-empty format
// is shorter than the new kind.
FormatCheck changeKind(QByteArrayView format, int kind);

// A record as the scale would get it: its format (trimmed) passes checkFormat and, when not
// empty, has exactly its kind's length.
std::optional<Problem> checkRecord(const ExtendedBarcodeRecord& record, bool showPT, const BarcodeElementTable& table);

// Before the table is saved: the first record with a format (trimmed) whose length is not its
// kind ("sBarcodeLenNotEqual" with the number and the kind).
std::optional<Problem> checkSave(const QList<ExtendedBarcodeRecord>& records);

// The 60 elements of the ten records (barcode k at positions 6k..6k+5; positions not filled are
// elements with Id 0). For kind 13 a "C" in the 13th place is the implied EAN-13 check digit and
// no element; a format of nothing but "0" is not in use.
Elements BuildExtendedElements(const QList<ExtendedBarcodeRecord>& records, const BarcodeElementTable& table);

// The six element bytes of one barcode, ended by the first element with Id 0.
QByteArray encodeBarcode(const TSetBarCode* elements, const BarcodeElementTable& table);
// The two 256-byte blocks: barcode d of each five at bytes 6d..6d+5.
std::array<QByteArray, 2> encodeBlocks(const Elements& elements, const BarcodeElementTable& table);
// The two blocks as scale image records (command, address, data, checksum), ready to send.
QByteArray imageRecords(const std::array<QByteArray, 2>& blocks);

// The records the elements stand for (the "TEST" button): each format written again from its
// elements, the weight's Shift as the decimal shift, the kind the longer of the format and 13.
QList<ExtendedBarcodeRecord> regenerated(const QList<ExtendedBarcodeRecord>& records, const BarcodeElementTable& table);

// The zero element of an unused position.
TSetBarCode noElement();

} // namespace ExtendedBarcodes
