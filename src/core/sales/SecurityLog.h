#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// A scale's security log: page 0x00FC of its memory (bank 0) keeps up to 25 lock and password
// events. Byte 103 is 0xA0 + the number of entries n (valid from 0xA0 to 0xB9; any other value
// means none); the entries are the 6·n bytes that end at byte 253, oldest first: five BCD bytes
// of date and time, then a byte whose high nibble names the function and low nibble the action.
namespace SecurityLog {

inline constexpr quint16 Page = 0x00FC;
inline constexpr int CountOffset = 103;
inline constexpr int EntrySize = 6;
inline constexpr int MaxEntries = 25;

// One line per entry, oldest first: "yy-mm-dd hh:mm" (the five BCD bytes in order), TAB, the
// function text, TAB, the action text. A page shorter than 256 bytes has no entries.
QList<QByteArray> lines(QByteArrayView page);

} // namespace SecurityLog
