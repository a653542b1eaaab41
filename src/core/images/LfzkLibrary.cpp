/*
 * Produces the bytes of LFZK.FNT and saves them. Under Taiwan settings render draws every code of
 * the Big5 table straight into one byte array; otherwise it draws the first length codes of the
 * LFZK list one at a time and packs them through BankedFontFile. Both paths check the stop token
 * before each glyph and report progress as they go. build saves only a finished render.
 */
#include "LfzkLibrary.h"

#include "BankedFontFile.h"
#include "FontTable.h"
#include "GlyphRenderer.h"
#include "ImageBuildError.h"
#include "ImageFile.h"
#include "ImageSettings.h"
#include "LfzkList.h"

#include "config/CodePage.h"
#include "config/LanguageTable.h"
#include "status/ProgressSink.h"
#include "workflow/StopToken.h"

#include <QFileInfo>

namespace LfzkLibrary {

namespace {

// Progress is pushed after every tenth glyph; each loop sets the exact total once it ends, so a
// count that is not a multiple of ten still finishes at the total.
constexpr int kProgressStep = 10;

std::optional<QByteArray> renderBig5(const ImageSettings& settings, ProgressSink& progress, const StopToken& stop)
{
    const int cell = DoubleByteGlyphs::Cell;
    DoubleByteGlyphs glyphs(cell, cell, GlyphLayout::Rows,
                            FontRequest { CodePage::toText(settings.dbcsFaceName), settings.dbcsWeight * 100, 0, cell }, "Big5");
    glyphs.setFileName(QStringLiteral("LFZK.FNT"));
    const QList<quint16> table = FontTable::big5Table();
    progress.SetTotal(static_cast<int>(table.size()));
    QByteArray bytes;
    // The Big5 output is the glyphs back to back, table size × GlyphSize bytes, with no bank
    // filler.
    bytes.reserve(table.size() * DoubleByteGlyphs::GlyphSize);
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (stop.requested())
            return std::nullopt;
        glyphs.append(table[i], bytes);
        if ((i + 1) % kProgressStep == 0)
            progress.SetCurrent(static_cast<int>(i + 1));
    }
    progress.SetCurrent(static_cast<int>(table.size()));
    return bytes;
}

} // namespace

std::optional<QByteArray> render(const ImageSettings& settings, const QList<quint16>& list, qsizetype length,
                                 ProgressSink& progress, const StopToken& stop)
{
    progress.ShowStatus(false, GetLangText("sMakeLFZKLib"));
    if (settings.taiwan())
        return renderBig5(settings, progress, stop);
    // A length beyond the list is cut to the list size, and a negative one becomes 0 and throws
    // below; for example, length 2000 with 1500 codes listed draws 1500.
    length = std::clamp<qsizetype>(length, 0, list.size());
    // An empty library would be sent as nothing at all while the run reports the font done.
    if (length == 0)
        throw ImageBuildError(settings.imagePath(QStringLiteral("LFZK.FNT")), 0, EmptyListKey,
                              CodePage::fromText(QFileInfo(LfzkList::path(settings)).fileName()));
    progress.SetTotal(static_cast<int>(length));
    DoubleByteGlyphs glyphs(settings.dbcsFaceName, settings.dbcsWeight);
    glyphs.setFileName(QStringLiteral("LFZK.FNT"));
    BankedFontFile file;
    file.reserve(length);
    QByteArray glyph;
    glyph.reserve(DoubleByteGlyphs::GlyphSize);
    for (qsizetype i = 0; i < length; ++i) {
        if (stop.requested())
            return std::nullopt;
        // The buffer is cleared for each character, so BankedFontFile receives exactly one glyph's
        // bytes per append.
        glyph.resize(0);
        glyphs.append(list[i], glyph);
        file.append(glyph);
        if ((i + 1) % kProgressStep == 0)
            progress.SetCurrent(static_cast<int>(i + 1));
    }
    progress.SetCurrent(static_cast<int>(length));
    return file.closedBytes();
}

bool build(const ImageSettings& settings, const QList<quint16>& list, qsizetype length, ProgressSink& progress,
           const StopToken& stop)
{
    const std::optional<QByteArray> bytes = render(settings, list, length, progress, stop);
    if (!bytes)
        return false;
    // The save comes only after a complete render. A stop or a throw inside render leaves the
    // existing file untouched.
    ImageFile::save(settings.imagePath(QStringLiteral("LFZK.FNT")), *bytes);
    return true;
}

} // namespace LfzkLibrary
