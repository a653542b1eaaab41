/*
 * Decodes scale codes back to GBK characters. The constructor fixes pass-through mode, the
 * 1024-class bases and the usable LFZK length. characterFor tries the LFZK range before the
 * user-font range, and decodeName walks a name in place pair by pair through it.
 */
#include "ScaleCodeMap.h"

#include "LfzkList.h"
#include "ScaleCodeBases.h"

ScaleCodeMap::ScaleCodeMap(QList<quint16> lfzk, QList<quint16> userFont, PluClass pluClass, bool fullCode)
    : FLfzk(std::move(lfzk))
    , FUser(std::move(userFont))
    , FPassThrough(pluClass == PluClass::NoLimit || fullCode)
    , F1024(pluClass == PluClass::Plu1024)
{
    FLfzkLength = LfzkList::effectiveLength(FLfzk.size(), pluClass);
}

quint16 ScaleCodeMap::characterFor(quint16 code) const
{
    if (FPassThrough)
        return code;
    // On a scale outside the 1024 class, code 0xA005 is LFZK position 5 when the effective length
    // is above 5.
    const int lfzkOffset = code - (F1024 ? ScaleCodeBases::Lfzk1024 : ScaleCodeBases::Lfzk);
    if (lfzkOffset >= 0 && lfzkOffset < FLfzkLength)
        return FLfzk[lfzkOffset];
    // On 1024-class scales the user base 0xA000 lies below the LFZK base 0xA71C, so codes under
    // 0xA71C are tried as user-font positions.
    const int userOffset = code - (F1024 ? ScaleCodeBases::User1024 : ScaleCodeBases::User);
    if (userOffset >= 0 && userOffset < FUser.size())
        return FUser[userOffset];
    return code;
}

void ScaleCodeMap::decodeName(char* name, qsizetype size) const
{
    qsizetype i = 0;
    while (i < size) {
        const auto first = static_cast<quint8>(name[i]);
        // A lead byte in the last position has no partner and is left alone.
        if (first < 0xA0 || i + 1 >= size) {
            ++i;
            continue;
        }
        const quint16 code = static_cast<quint16>(first << 8 | static_cast<quint8>(name[i + 1]));
        const quint16 character = characterFor(code);
        name[i] = static_cast<char>(character >> 8);
        name[i + 1] = static_cast<char>(character & 0xFF);
        // The pair is stepped over whole, so a rewritten second byte is never read as a lead.
        i += 2;
    }
}
