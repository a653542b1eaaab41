#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include "ImageTarget.h"

struct ImageSettings;

// The LFZK character list: the double-byte characters of the scale's fixed Chinese font library,
// each as first byte × 256 + second byte, in the order of LFZK.DAT (or LFZKFULL.DAT).
namespace LfzkList {

constexpr int Limit1024 = 1500;

// The number of list characters a scale takes: the whole list, or the first 1500 on a scale of
// the 1024-PLU class.
qsizetype effectiveLength(qsizetype listLength, PluClass pluClass);

// Bytes of 128 or below are skipped; a byte above 128 and the byte after it are one character.
// Duplicates are kept.
QList<quint16> parse(QByteArrayView bytes);

// LFZKFULL.DAT when [Language] isFullCode is on, else LFZK.DAT, in the program folder.
QString path(const ImageSettings& settings);
// The list of that file; a missing or unreadable file (a folder, a pipe, a file far too large)
// gives an empty list.
QList<quint16> load(const ImageSettings& settings);

// The reference line of a character: the character, then "%2.2d%2.2d" of (first byte − 160,
// second byte − 160) with the full code on, else "%4.4d" of its position in the list; "????" for a
// character that is not in the list.
QByteArray referenceLine(quint16 character, const QList<quint16>& list, bool fullCode);
// The same for a character found at position of the list (-1: not in the list).
QByteArray referenceLine(quint16 character, qsizetype position, bool fullCode);

} // namespace LfzkList
