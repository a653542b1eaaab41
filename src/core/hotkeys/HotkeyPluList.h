#pragma once

#include "HotkeyBoard.h"

#include <QList>
#include <QString>

struct ImageSettings;

// The PLUs the hotkey editor offers: those of a scale row's PLU file with a name, in file order.
namespace HotkeyPluList {

// At most this many lines of a PLU text file are read.
constexpr int MaxLines = 20000;

// A ".PLU" file is read as the binary PLU file, any other file line by line as PLU text. The
// price is the unit price divided by 10 to the power of decimals (0..3), shown with that many
// decimals. Throws DataFileError naming the file (and line) when it cannot be read.
QList<HotkeyPlu> read(const QString& pluFile, const ImageSettings& settings, int decimals);

// The price text of a unit price: "%7.0f", "%8.1f", "%8.2f" or "%8.3f" without leading blanks.
QByteArray priceText(double price, int decimals);

} // namespace HotkeyPluList
