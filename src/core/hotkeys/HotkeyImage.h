#pragma once

#include "HotkeyKeys.h"

#include "images/ImageTarget.h"

#include <QByteArray>
#include <QString>

// Hotkey.hex: the key list as memory-write records (command 0x02, 261 bytes each), every key a
// PLU number of 3 bytes (packed BCD when its decimal text has fewer than 7 digits and the PLU
// number length is below 7, else 24-bit big-endian binary; 0 for no PLU).
//   No-limit scales: pages 0x03F8..0x03FA holding keys 1..84, 4 zero bytes, keys 85..168, 4 zero
//   bytes, keys 169..224, zero bytes to the end.
//   Other scales: page 0x01FD with keys 1..84 and 4 zero bytes; page 0x00FD with keys 85..168
//   only when one of them names a PLU. Keys 169..224 do not exist there.
namespace HotkeyImage {

inline constexpr char FileName[] = "Hotkey.hex";

// Throws DataFileError naming source and the key for a PLU number above 16777215, which no key
// can hold.
QByteArray build(const HotkeyKeys::KeyList& keys, PluClass pluClass, int lfcodeLen, const QString& source);

} // namespace HotkeyImage
