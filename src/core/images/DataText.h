#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Reading and writing the PC-side text files that images are built from.
namespace DataText {

// Lines ending in CR LF, LF or a lone CR; a last line without an ending still counts.
QByteArrayList splitLines(QByteArrayView text);

// The bytes of a text file in the legacy code page: a file that starts with a UTF-8 or UTF-16LE
// byte-order mark is converted. Throws ImageBuildError when the file cannot be read.
QByteArray readFile(const QString& path);
QByteArrayList readLines(const QString& path);

// Lines joined by CR LF, each ended by one.
QByteArray joinLines(const QByteArrayList& lines);

// Optional blanks around, sign, digits, one ".", optional exponent; "." whatever the locale.
std::optional<double> parseDecimal(QByteArrayView text);

// The general format of a real: at most 15 significant digits, "." as separator.
QByteArray formatGeneral(double value);
// printf's "%W.Pf" with "." as separator whatever the locale.
QByteArray formatFixed(double value, int width, int precision);

// Round to nearest, ties to even; values beyond the 64-bit range are clamped, not-a-number is 0.
qint64 roundEven(double value);
// Drop the fraction toward zero, with the same guards.
qint64 truncate(double value);

} // namespace DataText
