/*
 * Draws the scale font files of FontTable into the program folder and records what became of each
 * number. build walks the font numbers and keeps any non-empty file already there. It hands font 6
 * to buildOtherFont and the rest to render, which picks a single-byte or double-byte glyph drawer
 * by the font's contents. Every file written goes through save, which writes it and remembers its
 * bytes in FWritten beside the outcome list; both are cleared at the start of each build. A stop
 * request ends render between glyphs, before anything of that font is saved.
 */
#include "FontFileBuilder.h"

#include "FontTable.h"
#include "ImageBuildError.h"
#include "ImageFile.h"
#include "RareCharacters.h"
#include "SingleByteGlyphs.h"

#include "config/CodePage.h"
#include "config/FileNames.h"
#include "config/FileRead.h"
#include "config/LanguageTable.h"
#include "status/ProgressSink.h"
#include "workflow/StopToken.h"

#include <QFileInfo>

#include <memory>

namespace {

// Double-byte tables report progress every 10 glyphs and at the last one, rather than on each of
// thousands.
constexpr int kProgressStep = 10;
// Under the area "INDIA" fonts 0 to 3 carry the Devanagari block, U+0900 to U+097F, after the
// 256 single-byte glyphs.
constexpr int kDevanagariFirst = 0x900;
constexpr int kDevanagariCount = 128;

QString existingFile(const QString& folder, const QString& name)
{
    const QString path = FileNames::findNoCase(folder, name);
    return QFileInfo::exists(path) ? path : QString();
}

// A font file worth keeping: an empty one (a build that was cut off, a file made by hand) would
// be skipped by the sender while the run reports the font sent, so it is drawn anew.
QString keptFontFile(const QString& folder, const QString& name)
{
    const QString path = FileNames::findNoCase(folder, name);
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0 ? path : QString();
}

std::unique_ptr<DoubleByteGlyphs> tableGlyphs(const FontTable::Font& font, const ImageSettings& settings)
{
    const QString dbcsFace = CodePage::toText(settings.dbcsFaceName);
    // The weight settings are in hundreds: 4 becomes 400, the normal weight.
    const int dbcsWeight = settings.dbcsWeight * 100;
    std::unique_ptr<DoubleByteGlyphs> glyphs;
    // Under "TAIWAN", font 5 draws a 16-pixel Big5 cell with the configured face. Otherwise it
    // uses a fixed face sized by a 16-pixel em, and the other double-byte fonts use their own cell
    // with the configured face.
    if (font.number == 5 && settings.taiwan())
        glyphs = std::make_unique<DoubleByteGlyphs>(16, 16, font.layout, FontRequest { dbcsFace, dbcsWeight, 0, 16 }, "Big5");
    else if (font.number == 5)
        // "宋体" at 12 points: an em of 16 pixels on the 96-dpi canvas.
        glyphs = std::make_unique<DoubleByteGlyphs>(16, 16, font.layout, FontRequest { QStringLiteral("宋体"), 400, 0, -16 }, "GBK");
    else
        glyphs = std::make_unique<DoubleByteGlyphs>(font.width, font.height, font.layout, FontRequest { dbcsFace, dbcsWeight, 0, font.height }, "GBK");
    glyphs->setFileName(QString::fromLatin1(font.fileName));
    return glyphs;
}

FontFileBuilder::Outcome kept(int number, const QString& path)
{
    const QFileInfo file(path);
    // A kept file reports its size on disk and no face, since nothing was drawn.
    return { number, file.fileName(), FontFileBuilder::Outcome::Result::Kept, file.size(), {} };
}

std::unique_ptr<SingleByteGlyphs> singleByteGlyphs(const FontTable::Font& font, const ImageSettings& settings)
{
    auto glyphs = std::make_unique<SingleByteGlyphs>(font.width, font.height, font.layout, CodePage::toText(settings.sbcsFaceName),
                                                     settings.sbcsWeight * 100, settings.fontCharset);
    glyphs->setFileName(QString::fromLatin1(font.fileName));
    return glyphs;
}

} // namespace

FontFileBuilder::FontFileBuilder(ImageSettings settings, ImageTarget target)
    : FSettings(std::move(settings))
    , FTarget(std::move(target))
{
}

bool FontFileBuilder::build(int first, int last, ProgressSink& progress, const StopToken& stop)
{
    FOutcomes.clear();
    FWritten.clear();
    // The range is clamped to the table: build(-3, 20) visits fonts 0 to 8, and a first above last
    // visits none.
    for (int number = std::max(first, FontTable::FirstNumber); number <= std::min(last, FontTable::LastNumber); ++number) {
        const FontTable::Font& font = *FontTable::font(number);
        const QString name = QString::fromLatin1(font.fileName);
        if (font.contents == FontTable::Contents::OtherFont) {
            // Font 6 is neither kept nor rendered here; buildOtherFont adds its own outcome.
            if (!buildOtherFont(progress, stop))
                return false;
            continue;
        }
        const QString existing = keptFontFile(FSettings.programFolder, name);
        if (!existing.isEmpty()) {
            FOutcomes.append(kept(number, existing));
            continue;
        }
        progress.ShowStatus(false, GetLangText("sMake") + name + QStringLiteral("..."));
        const std::optional<QByteArray> bytes = render(number, progress, stop);
        // A stop leaves the outcomes gathered so far, and this font is not written.
        if (!bytes)
            return false;
        save(name, *bytes);
        // faceOf builds a drawer again just to ask which face the request resolves to.
        FOutcomes.append({ number, name, Outcome::Result::Written, bytes->size(), faceOf(number) });
    }
    return true;
}

std::optional<QByteArray> FontFileBuilder::render(int number, ProgressSink& progress, const StopToken& stop)
{
    const FontTable::Font* font = FontTable::font(number);
    if (!font || font->contents == FontTable::Contents::OtherFont)
        return QByteArray();
    QByteArray bytes;
    if (font->contents == FontTable::Contents::SingleByte) {
        QList<int> codes;
        for (int code = 0; code < 256; ++code)
            codes.append(code);
        // Of the single-byte fonts only the rows ones, 0 to 3, take the Devanagari block: under
        // "INDIA" font 0 gets 256 + 128 = 384 glyphs of 16 bytes, 6144 bytes.
        if (font->layout == GlyphLayout::Rows && FSettings.india()) {
            for (int i = 0; i < kDevanagariCount; ++i)
                codes.append(kDevanagariFirst + i);
        }
        const std::unique_ptr<SingleByteGlyphs> glyphs = singleByteGlyphs(*font, FSettings);
        progress.SetTotal(static_cast<int>(codes.size()));
        // Reserving the whole file up front keeps appends from reallocating: font 3 needs 256 × 48
        // = 12288 bytes.
        bytes.reserve(codes.size() * glyphs->glyphSize());
        for (qsizetype i = 0; i < codes.size(); ++i) {
            if (stop.requested())
                return std::nullopt;
            glyphs->append(codes[i], bytes);
            progress.SetCurrent(static_cast<int>(i + 1));
        }
        return bytes;
    }
    // GB2312 gives 8178 characters, so font 7 at 72 bytes a glyph comes to 588816 bytes; font 5
    // under "TAIWAN" draws Big5's 13973.
    const QList<quint16> table = font->number == 5 && FSettings.taiwan() ? FontTable::big5Table() : FontTable::gb2312Table();
    const std::unique_ptr<DoubleByteGlyphs> glyphs = tableGlyphs(*font, FSettings);
    progress.SetTotal(static_cast<int>(table.size()));
    bytes.reserve(table.size() * glyphs->glyphSize());
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (stop.requested())
            return std::nullopt;
        glyphs->append(table[i], bytes);
        if ((i + 1) % kProgressStep == 0 || i + 1 == table.size())
            progress.SetCurrent(static_cast<int>(i + 1));
    }
    return bytes;
}

QString FontFileBuilder::faceOf(int number) const
{
    const FontTable::Font* font = FontTable::font(number);
    if (!font)
        return {};
    switch (font->contents) {
    case FontTable::Contents::SingleByte:
        return singleByteGlyphs(*font, FSettings)->face();
    case FontTable::Contents::DoubleByteTable:
        return tableGlyphs(*font, FSettings)->face();
    case FontTable::Contents::OtherFont:
        return RareCharacters::face();
    }
    return {};
}

void FontFileBuilder::save(const QString& name, const QByteArray& bytes)
{
    // The write comes first: if it throws, the bytes are not listed as written.
    ImageFile::save(FSettings.imagePath(name), bytes);
    FWritten.insert(name, bytes);
}

bool FontFileBuilder::buildOtherFont(ProgressSink& progress, const StopToken& stop)
{
    const QString name = QStringLiteral("Other.FNT");
    const QString listPath = existingFile(FSettings.programFolder, QStringLiteral("OtherFnt.txt"));
    RareCharacters rare;
    if (!listPath.isEmpty()) {
        FileRead::Problem problem;
        const std::optional<QByteArray> list = FileRead::read(listPath, FileRead::ImageLimit, &problem);
        if (!list)
            throw ImageBuildError(listPath, 0, problem.key, problem.detail.toUtf8());
        rare.setCharacters(RareCharacters::fromListFile(*list));
    }
    if (rare.characters().isEmpty()) {
        // A missing or empty list gives an outcome of size 0 and writes neither Other.Hex nor
        // Other.FNT.
        FOutcomes.append({ 6, name, Outcome::Result::NothingToDraw, 0, {} });
        return true;
    }
    // Other.Hex follows the list every time; Other.FNT is drawn only when there is none.
    save(QStringLiteral("Other.Hex"), rare.hexFile(FTarget));
    const QString existing = keptFontFile(FSettings.programFolder, name);
    if (!existing.isEmpty()) {
        FOutcomes.append(kept(6, existing));
        return true;
    }
    progress.ShowStatus(false, GetLangText("sMake") + name + QStringLiteral("..."));
    const std::optional<QByteArray> font = rare.fontFile(progress, stop);
    if (!font)
        return false;
    save(name, *font);
    FOutcomes.append({ 6, name, Outcome::Result::Written, font->size(), RareCharacters::face() });
    return true;
}
