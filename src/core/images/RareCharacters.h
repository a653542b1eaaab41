#pragma once

#include "TPlu.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>

#include <optional>

class ProgressSink;
class StopToken;

struct ImageTarget;

// The other-font list (OtherFnt.txt): GBK characters outside the GB2312 area met in PLU names,
// which get glyphs of their own in Other.FNT and entries in Other.Hex.
class RareCharacters
{
public:
    static constexpr int GlyphBytes = 72 + 32; // 24 × 24 rows, then 16 × 16 columns

    const QByteArrayList& characters() const { return FCharacters; }
    void setCharacters(QByteArrayList characters) { FCharacters = std::move(characters); }

    // Scans the first 36 bytes of each name (padded with spaces to 37): a byte of 128 or above
    // followed by one of 64 or above is a double-byte character; those outside GB2312 are appended
    // unless already listed.
    void collect(const TPlu& plu);

    // OtherFnt.txt: one character per line.
    QByteArray listFile() const;
    static QByteArrayList fromListFile(const QByteArray& bytes);

    // Other.Hex: per character its two bytes and its glyph offset (position × 144 on scales of
    // font type 4, × 104 otherwise), high byte first.
    QByteArray hexFile(const ImageTarget& target) const;
    // Other.FNT: per character its 24 × 24 glyph in rows and its 16 × 16 glyph in columns, drawn
    // with the face "宋体". Throws ImageBuildError when there is no font engine.
    QByteArray fontFile() const;
    // The same with progress by character; nothing when the operator stopped it.
    std::optional<QByteArray> fontFile(ProgressSink& progress, const StopToken& stop) const;
    // The face the font matcher gives "宋体".
    static QString face();

private:
    QByteArrayList FCharacters;
};
