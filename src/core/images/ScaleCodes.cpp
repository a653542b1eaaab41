/*
 * Maps double-byte characters to scale codes and back. The constructor indexes the LFZK list
 * within its effective length. adoptUserFont clears and reseeds the user list, index and font, so
 * it must run before any codeFor whose results should be kept. codeFor prefers an LFZK code, then
 * an existing user code. Otherwise it renders the glyph and appends the character to USER.FNT,
 * USER.IDX and the user list together, keeping all three in the same order.
 */
#include "ScaleCodes.h"

#include "ImageSettings.h"
#include "LfzkList.h"
#include "ScaleCodeBases.h"

namespace {

constexpr quint16 kLfzk1024Base = ScaleCodeBases::Lfzk1024;
constexpr quint16 kLfzkBase = ScaleCodeBases::Lfzk;
constexpr quint16 kUser1024Base = ScaleCodeBases::User1024;
constexpr quint16 kUserBase = ScaleCodeBases::User;

} // namespace

ScaleCodes::ScaleCodes(QList<quint16> lfzk, const ImageSettings& settings, const ImageTarget& target)
    : FLfzk(std::move(lfzk))
    , FPassThrough(target.pluClass == PluClass::NoLimit || settings.fullCode)
    , F1024(target.pluClass == PluClass::Plu1024)
    , FGlyphs(settings.dbcsFaceName, settings.dbcsWeight)
{
    FEffectiveLength = LfzkList::effectiveLength(FLfzk.size(), target.pluClass);
    FLfzkPosition.reserve(FEffectiveLength);
    for (qsizetype i = 0; i < FEffectiveLength; ++i) {
        // A character listed twice keeps its first position, so it always encodes to its lowest
        // LFZK code.
        if (!FLfzkPosition.contains(FLfzk[i]))
            FLfzkPosition.insert(FLfzk[i], i);
    }
}

quint16 ScaleCodes::lfzkCode(qsizetype position) const
{
    // Position 3 gives 0xA71F on a 1024-class scale and 0xA003 otherwise.
    return static_cast<quint16>((F1024 ? kLfzk1024Base : kLfzkBase) + position);
}

quint16 ScaleCodes::userCode(qsizetype position) const
{
    return static_cast<quint16>((F1024 ? kUser1024Base : kUserBase) + position);
}

void ScaleCodes::adoptUserFont(const QList<quint16>& characters, const QByteArray& lastBlockBytes)
{
    FUser.clear();
    FUserPosition.clear();
    FUserIndex.clear();
    for (quint16 character : characters) {
        FUserPosition.insert(character, FUser.size());
        FUser.append(character);
        FUserIndex += static_cast<char>(character >> 8);
        FUserIndex += static_cast<char>(character & 0xFF);
    }
    // The font file restarts from the last, partly filled block's bytes, given how many characters
    // the scale already holds.
    FUserFont.restart(lastBlockBytes, characters.size());
}

quint16 ScaleCodes::codeFor(quint16 character)
{
    if (FPassThrough)
        return character;
    const auto lfzk = FLfzkPosition.constFind(character);
    if (lfzk != FLfzkPosition.cend())
        return lfzkCode(*lfzk);
    const auto user = FUserPosition.constFind(character);
    if (user != FUserPosition.cend())
        return userCode(*user);

    // The glyph is rendered only for a character neither list holds, once per character.
    const QByteArray glyph = FGlyphs.glyph(character);
    FUserIndex += static_cast<char>(character >> 8);
    FUserIndex += static_cast<char>(character & 0xFF);
    FUserFont.append(glyph);
    FUserPosition.insert(character, FUser.size());
    FUser.append(character);
    // With 10 user characters already held, the next one gets 0xB346 + 10 = 0xB350 outside the
    // 1024 class.
    return userCode(FUser.size() - 1);
}

// The same lookup as ScaleCodeMap, but over the user font as it has grown during this pass.
quint16 ScaleCodes::characterFor(quint16 code) const
{
    if (FPassThrough)
        return code;
    const int lfzkOffset = code - (F1024 ? kLfzk1024Base : kLfzkBase);
    if (lfzkOffset >= 0 && lfzkOffset < FEffectiveLength)
        return FLfzk[lfzkOffset];
    const int userOffset = code - (F1024 ? kUser1024Base : kUserBase);
    if (userOffset >= 0 && userOffset < FUser.size())
        return FUser[userOffset];
    return code;
}
