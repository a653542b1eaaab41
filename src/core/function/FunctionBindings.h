#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <span>

// The keys the set-function editor shows, each bound to one control, with the values that
// control takes and the editor's own default for a missing key. A save writes every key, so
// these defaults (not those of FUNCTION.USR) hold once the editor has been closed.
namespace FunctionBindings {

enum class Group { Basic, Advanced, WeightUnit, Security };

enum class Control {
    Check, // a check box: ticked = true
    InvertedCheck, // a check box whose key holds the opposite: ticked = false
    Number, // a number box from minimum to maximum
    Choice, // a drop-down list of the values minimum..maximum
    Text, // a text kept as it is (hidden fields)
    Password, // one to four digits
    LabelType, // a drop-down list of the label type texts, or none chosen
    WeightUnits, // thirteen check boxes, one bit each
};

struct Binding {
    const char* key;
    Group group;
    Control control;
    int minimum = 0;
    int maximum = 0;
    // The editor default: a number, or for the check boxes whether the box is ticked.
    int fallback = 0;
    const char* textFallback = "";
};

// Every key in the order the editor writes them ("Weight unit flag" is written last, after the
// custom barcode).
std::span<const Binding> all();
// The binding of a key; nullptr for a key the editor does not show.
const Binding* find(QByteArrayView key);

inline constexpr char WeightUnitKey[] = "Weight unit flag";
constexpr int UnitCount = 13;
// The weight unit of a bit of "Weight unit flag": "g", "10g", "100g", "Kg", ...
const char* unitName(int bit);

// The label type texts the two label type lists offer, in their order.
QList<QByteArray> labelTypeTexts();

// The twelve system option boxes, "ChkSYS_66_12" .. "ChkSYS_68_78", in order.
QList<QByteArray> optionBoxKeys();

} // namespace FunctionBindings
