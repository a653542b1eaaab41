#pragma once

#include "CustomBarcode.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

// The custom barcode (type 99) editor of the set-function window, without widgets: which
// elements each of the six positions offers, which detail controls an element has, what a
// change does to the element, and the preview with its digit count.
namespace CustomBarcodeEditing {

// A barcode of more digits than this cannot be printed.
constexpr int MaxDigits = 26;
constexpr int MaxShift = 3;
constexpr quint8 CheckSumBit = 8;

// The elements a position's list offers, in table order: those enabled, constant II only when
// offersConstantII.
QList<int> offeredIds(const BarcodeElementTable& table, bool offersConstantII);

// The detail controls shown for an element.
struct Details {
    bool length = false; // the Length box
    int lengthMinimum = 0;
    int lengthMaximum = 0;
    QByteArray lengthCaptionKey; // "sLength", or "sValue" for the constants
    QByteArray lengthHintKey; // "sCheckSum" for the barcode checksum, else empty
    bool checkSum = false; // the "CheckSum" box (total price, unit price, weight/quantity)
    bool shift = false; // the decimal shift of the weight/quantity element
};
Details detailsOf(const TSetBarCode& element);

// The element a position holds when element id is chosen in its list, coming from current:
// the same element keeps its values; another starts as the table's entry with its Length
// inside the Length box. "NULL" (14) is not enabled: it ends the barcode.
TSetBarCode chosen(const BarcodeElementTable& table, int id, const TSetBarCode& current);

// The number the Length box shows (without the checksum bit for the elements that have one).
int shownLength(const TSetBarCode& element);
bool checkSumTicked(const TSetBarCode& element);

// The changes of the detail controls. Each keeps the weight's Length at least its Shift, then
// takes the element's Code and weight flag again from the table entry of its name and enables it.
void setLength(TSetBarCode& element, int shown, const BarcodeElementTable& table);
void setCheckSum(TSetBarCode& element, bool ticked, const BarcodeElementTable& table);
void setShift(TSetBarCode& element, int shift, const BarcodeElementTable& table);

struct Preview {
    std::array<QString, TCustomBarcode::Size> labels; // empty after the end of the barcode
    int digits = 0;
    bool tooLong() const { return digits > MaxDigits; }
};
// The six preview labels: the element's name and its digits; "NULL" shows endText and ends
// the row. A checksum flag counts as one more digit.
Preview preview(const TCustomBarcode& barcode, const QString& endText);

} // namespace CustomBarcodeEditing
