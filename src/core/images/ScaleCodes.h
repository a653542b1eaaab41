#pragma once

#include "BankedFontFile.h"
#include "GlyphRenderer.h"
#include "ImageTarget.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <optional>

struct ImageSettings;

// The two-byte scale codes that stand for double-byte characters in PLU names and messages: a
// position in the LFZK library or in the user font, to which every other character is added
// (its glyph rendered) the first time it is met. Also the way back from a code to GBK.
class ScaleCodes
{
public:

    ScaleCodes(QList<quint16> lfzk, const ImageSettings& settings, const ImageTarget& target);

    // Continues the user font a scale already holds (a PLU update): its characters in order and the
    // glyph bytes of its last, partly filled memory block, which USER.FNT then starts with.
    void adoptUserFont(const QList<quint16>& characters, const QByteArray& lastBlockBytes);

    // The code of a double-byte character (first byte × 256 + second byte).
    quint16 codeFor(quint16 character);
    // The GBK character of a code (the code itself when it stands for no listed character).
    quint16 characterFor(quint16 code) const;

    // No Limit scales and full-code installations keep every character as it is.
    bool passThrough() const { return FPassThrough; }
    qsizetype effectiveLfzkLength() const { return FEffectiveLength; }
    const QList<quint16>& userFont() const { return FUser; }
    // USER.FNT: 72-byte glyphs in list order, 16 filler bytes after every 910.
    const QByteArray& userFontFile() const { return FUserFont.bytes(); }
    // USER.IDX: each user-font character as first byte, second byte.
    const QByteArray& userIndexFile() const { return FUserIndex; }

    quint16 lfzkCode(qsizetype position) const;
    quint16 userCode(qsizetype position) const;

private:
    QList<quint16> FLfzk;
    QHash<quint16, qsizetype> FLfzkPosition; // first occurrence within the effective length
    qsizetype FEffectiveLength = 0;
    bool FPassThrough = false;
    bool F1024 = false;
    QList<quint16> FUser;
    QHash<quint16, qsizetype> FUserPosition;
    BankedFontFile FUserFont;
    QByteArray FUserIndex;
    DoubleByteGlyphs FGlyphs;
};
