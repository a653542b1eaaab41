#pragma once

#include "TPlu.h"

#include <QByteArray>
#include <QByteArrayView>

struct ImageSettings;

// One line of a ".TXP" PLU text file. The form is chosen per line: a line with a TAB is
// TAB-separated, a line without a comma has fixed-width columns, any other is comma-separated.
namespace TxpLine {

// Builds the record of a non-empty line. Numeric fields that do not convert read as 0; the only
// failure is a recommended-days column that is not an integer, which throws ImageBuildError
// naming file and line.
TPlu parse(QByteArrayView line, const ImageSettings& settings, const QString& file, qint64 lineNumber);

// Columns 1 to 19 separated by TAB, tare and package weight in the unit's text format.
QByteArray format(const TPlu& plu);
// The same line appended to out.
void appendTo(QByteArray& out, const TPlu& plu);

} // namespace TxpLine
