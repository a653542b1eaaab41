/*
 * Keeps the ordered list of GBK characters outside GB2312 met in PLU names and turns it into
 * OtherFnt.txt, Other.Hex and Other.FNT. collect appends new characters in the order they are met.
 * That order fixes each character's offset in Other.Hex and its glyph position in Other.FNT, so
 * all three files must come from the same list. fromListFile reads a saved list back so a later
 * pass can continue it.
 */
#include "RareCharacters.h"

#include "DataText.h"
#include "GlyphRenderer.h"
#include "ImageTarget.h"

#include "status/ProgressSink.h"
#include "workflow/StopToken.h"

#include <algorithm>

namespace {

constexpr int kScanned = 36;
const QString kFace = QStringLiteral("宋体");

// The PLU pass draws the pack inside its own progress.
class NoProgress : public ProgressSink
{
public:
    void ShowStatus(bool, const QString&) override { }
    void SetTotal(int) override { }
    void SetCurrent(int) override { }
};

bool isGb2312(unsigned char first, unsigned char second)
{
    // Both bytes must lie in 161–254, with the first capped at 247: 0xB0 0xA1 is inside, 0x81 0x40
    // is outside.
    return first >= 161 && first <= 247 && second >= 161 && second <= 254;
}

} // namespace

void RareCharacters::collect(const TPlu& plu)
{
    const QByteArray& name = plu.name;
    // Names made only of bytes below 128 are skipped without scanning.
    if (std::none_of(name.cbegin(), name.cend(), [](char c) { return static_cast<unsigned char>(c) >= 128; }))
        return;
    // The name as padded with spaces to 37 bytes.
    auto byteAt = [&name](int i) { return static_cast<unsigned char>(i < name.size() ? name[i] : ' '); };
    int i = 0;
    // Positions 0–35 can start a pair; byte 36 is only ever read as a second byte.
    while (i < kScanned) {
        const unsigned char first = byteAt(i);
        const unsigned char second = byteAt(i + 1);
        // GBK trail bytes start at 0x40: a pair such as 0x81 0x40 is one character too.
        if (first < 128 || second < 64) {
            ++i;
            continue;
        }
        if (!isGb2312(first, second)) {
            const char pair[2] = { static_cast<char>(first), static_cast<char>(second) };
            const QByteArray character(pair, 2);
            if (!FCharacters.contains(character))
                FCharacters.append(character);
        }
        // A pair inside GB2312 is also stepped over whole, so its trail byte is never taken as a
        // lead.
        i += 2;
    }
}

QByteArray RareCharacters::listFile() const
{
    return DataText::joinLines(FCharacters);
}

QByteArrayList RareCharacters::fromListFile(const QByteArray& bytes)
{
    QByteArrayList characters;
    for (const QByteArray& line : DataText::splitLines(bytes)) {
        // Lines shorter than two bytes are dropped, and longer lines keep only their first two
        // bytes.
        if (line.size() >= 2)
            characters.append(line.left(2));
    }
    return characters;
}

QByteArray RareCharacters::hexFile(const ImageTarget& target) const
{
    // Offset is position × step: the third character (f = 2) on font type 4 gets 288, written as
    // 0x01, 0x20.
    const int step = target.fontType == 4 ? 144 : 104;
    QByteArray hex;
    for (qsizetype f = 0; f < FCharacters.size(); ++f) {
        const auto offset = static_cast<quint16>(f * step);
        hex += FCharacters[f];
        hex += static_cast<char>(offset >> 8);
        hex += static_cast<char>(offset & 0xFF);
    }
    return hex;
}

QByteArray RareCharacters::fontFile() const
{
    NoProgress progress;
    const StopToken never;
    // Nothing here signals the local stop token, so the result is dereferenced directly.
    return *fontFile(progress, never);
}

std::optional<QByteArray> RareCharacters::fontFile(ProgressSink& progress, const StopToken& stop) const
{
    // Both renderers append into the same buffer, so each character's 24 × 24 glyph is followed at
    // once by its 16 × 16 glyph.
    DoubleByteGlyphs large(24, 24, GlyphLayout::Rows, FontRequest { kFace, 400, 0, 24 }, "GBK");
    DoubleByteGlyphs small(16, 16, GlyphLayout::Columns, FontRequest { kFace, 400, 0, 16 }, "GBK");
    large.setFileName(QStringLiteral("Other.FNT"));
    small.setFileName(QStringLiteral("Other.FNT"));
    QByteArray font;
    font.reserve(FCharacters.size() * GlyphBytes);
    progress.SetTotal(static_cast<int>(FCharacters.size()));
    for (qsizetype i = 0; i < FCharacters.size(); ++i) {
        // Stopping discards the partly drawn font.
        if (stop.requested())
            return std::nullopt;
        const QByteArray& character = FCharacters[i];
        const auto code = static_cast<quint16>(static_cast<unsigned char>(character[0]) * 256 + static_cast<unsigned char>(character[1]));
        large.append(code, font);
        small.append(code, font);
        progress.SetCurrent(static_cast<int>(i + 1));
    }
    return font;
}

QString RareCharacters::face()
{
    // A throwaway renderer with the same request fontFile uses for its 24 × 24 glyphs.
    return DoubleByteGlyphs(24, 24, GlyphLayout::Rows, FontRequest { kFace, 400, 0, 24 }, "GBK").face();
}
