#pragma once

#include <QtGlobal>

// Where the two-byte scale codes of double-byte characters start: the LFZK library and the user
// font, on a scale of the 1024-PLU class and on the others.
namespace ScaleCodeBases {

constexpr quint16 Lfzk1024 = 0xA71C;
constexpr quint16 Lfzk = 0xA000;
constexpr quint16 User1024 = 0xA000;
constexpr quint16 User = 0xB346;

} // namespace ScaleCodeBases
