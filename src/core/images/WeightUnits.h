#pragma once

#include <QByteArray>

// The 13 weight units a PLU's weight unit field indexes. Tare and package weight are multiplied
// by the unit's factor before they are stored as integers in an image, and written to text with
// its format.
struct WeightUnit {
    const char* text;
    int factor;
    int decimals; // the text format is "%6.<decimals>f"
};

namespace WeightUnits {

constexpr int Count = 13;
constexpr int Kilogram = 4;
constexpr int PiecesGram = 9;

// Unit 0..12; any other index gives unit 0 so that damaged records never reach past the table.
const WeightUnit& unit(int index);
// The value written with the unit's text format ("%6.0f", "%6.3f" or "%6.1f").
QByteArray formatWeight(int index, double value);

} // namespace WeightUnits
