#pragma once

#include <QByteArray>
#include <QList>

struct ImageSettings;
struct ImageTarget;

// The one-record images of the download: the command that clears the scale's sales records and
// the texts of the user weight units.
namespace SmallImages {

// CLEARACT.USR: command 14 at address 7 with 256 zero bytes.
QByteArray clearAccounts();

// UNITS.USR: command 10 at address 248. Texts 0 to 8 in 14-byte slots, the byte length of text
// 24 (the currency sign) as configured, a zero, texts 9 to 24 in 8-byte slots. Unless the full code
// is on, a double-byte character of the effective LFZK list becomes its LFZK code and any other
// double-byte character two spaces.
QByteArray units(const ImageSettings& settings, const ImageTarget& target, const QList<quint16>& lfzk);

} // namespace SmallImages
