#pragma once

#include "ImageTarget.h"

#include <QByteArray>
#include <QList>

// The way back from the scale codes in the names a scale reports (its sale records) to the GBK
// characters they stand for: a code in the LFZK range is a position of the LFZK list, a code in
// the user-font range a position of the scale's user font. A code of neither, and every code on a
// scale that keeps GBK as it is (No Limit class, full-code installations), stays as it is.
class ScaleCodeMap
{
public:
    // Passes every code through.
    ScaleCodeMap() = default;
    ScaleCodeMap(QList<quint16> lfzk, QList<quint16> userFont, PluClass pluClass, bool fullCode);

    quint16 characterFor(quint16 code) const;

    // Replaces, in place, each byte pair whose first byte is 0xA0 or above by the character of
    // its code; bytes below 0xA0 are left alone.
    void decodeName(char* name, qsizetype size) const;

private:
    QList<quint16> FLfzk;
    QList<quint16> FUser;
    qsizetype FLfzkLength = 0;
    bool FPassThrough = true;
    bool F1024 = false;
};
