/*
 * Builds the font images that a download run sends. Old font files are deleted in any letter case,
 * FontFileBuilder draws the chosen fonts, and collect takes each image either from the bytes the
 * builder wrote or from the file left in the program folder. askRegenerate decides beforehand
 * whether the files that exist are replaced. Each font step adds its images to the run's image set
 * and returns their image-table bits. It returns nullopt after putting a status line, and 0 from
 * otherFontPack means nothing was drawn.
 */
#include "DownloadFonts.h"

#include "ImageTable.h"

#include "config/FileNames.h"
#include "config/LanguageTable.h"
#include "config/TextRules.h"
#include "images/FontFileBuilder.h"
#include "images/FontTable.h"
#include "images/ImageBuildError.h"
#include "images/ImageFile.h"
#include "images/ImageSet.h"
#include "images/LfzkLibrary.h"
#include "images/LfzkList.h"
#include "workflow/WorkflowContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr int OtherFontNumber = 6;
constexpr char FixedFontMissingKey[] = "sFixedFontMissing";
constexpr int Font16H16Number = 5;
// The files that making the fonts anew replaces.
const QList<const char*> SingleByteFiles = { "8x16.FNT", "8x24.FNT", "16x32.FNT", "12x24.FNT", "12L24.FNT", "8H16.FNT", "24L24.FNT" };
constexpr char Font16H16File[] = "16H16.FNT";
constexpr char LfzkFile[] = "LFZK.FNT";

// The index must stay below 32 for the shift to be defined; for example, index 3 gives 0x8.
quint32 bit(int index)
{
    return quint32(1) << index;
}

// Every file of folder named name in any letter case: a stale "8X16.FNT" beside a new "8x16.fnt"
// would be the one sent.
bool removeNoCase(const QString& folder, const char* name)
{
    bool ok = true;
    const QDir dir(folder);
    // Each directory entry is compared with name without regard to case, and every entry that
    // matches is removed.
    for (const QString& entry : dir.entryList(QDir::Files)) {
        if (TextRules::equalsNoCase(entry.toLatin1(), QByteArray(name)))
            ok = QFile::remove(dir.filePath(entry)) && ok;
    }
    return ok;
}

void failLine(WorkflowContext& context, const ImageSettings& settings, const QString& fileName)
{
    context.status.AddLine(GetLangText("sMake") + QDir::toNativeSeparators(settings.imagePath(fileName)) + QStringLiteral("...")
                           + GetLangText("sError"));
}

// Deletes the named files; false (with the line of the first that stays) when one cannot go.
bool removeAll(WorkflowContext& context, const ImageSettings& settings, const QList<const char*>& names)
{
    for (const char* name : names) {
        if (!removeNoCase(settings.programFolder, name)) {
            failLine(context, settings, QString::fromLatin1(name));
            return false;
        }
    }
    return true;
}

// Font number of the font table; false with the line naming its file when it was not made.
bool buildFont(WorkflowContext& context, FontFileBuilder& builder, const ImageSettings& settings, int number)
{
    const QString fileName = QString::fromLatin1(FontTable::font(number)->fileName);
    try {
        // A false result from build (stopped, or not made) falls through to failLine. An
        // ImageBuildError carries its own message instead, and no failLine is written for it.
        if (builder.build(number, number, context.progress, context.stop))
            return true;
    } catch (const ImageBuildError& error) {
        context.status.AddLine(error.message());
        return false;
    }
    failLine(context, settings, fileName);
    return false;
}

} // namespace

namespace DownloadFonts {

bool askRegenerate(WorkflowContext& context, const ImageSettings& settings, bool singleFont, bool doubleFont)
{
    // With confirmation off the function returns false, so the fonts that exist are kept and
    // nobody is asked.
    if (!settings.confirmMakeFont)
        return false;
    QList<const char*> replaced;
    if (singleFont)
        replaced.append(SingleByteFiles);
    if (doubleFont) {
        replaced.append(Font16H16File);
        // A fixed LFZK library is never replaced, so it is not counted among the files the answer
        // would overwrite.
        if (!settings.fixedLfzk)
            replaced.append(LfzkFile);
    }
    const bool anyExists = std::any_of(replaced.cbegin(), replaced.cend(), [&settings](const char* name) {
        return QFileInfo::exists(FileNames::findNoCase(settings.programFolder, QLatin1String(name)));
    });
    // When no file the answer would replace exists, there is nothing to lose, and the fonts are
    // made anew without asking.
    if (!anyExists)
        return true;
    return context.interaction.AskYesNo(Interaction::Kind::Information, QStringLiteral("TESSRA"), GetLangText("saskrebuildfnt"));
}

void collect(ImageSet& images, const FontFileBuilder& builder, const QString& programFolder, std::initializer_list<int> indexes)
{
    for (const int index : indexes) {
        const QLatin1String name(ImageTable::entry(index)->fileName);
        bool drawn = false;
        // File names are compared case-insensitively, and the loop stops at the first written file
        // that matches.
        for (auto it = builder.written().cbegin(); it != builder.written().cend() && !drawn; ++it) {
            drawn = it.key().compare(name, Qt::CaseInsensitive) == 0;
            if (drawn)
                images.insert(index, it.value());
        }
        // The builder did not write this file, so the file already in the program folder is sent.
        if (!drawn)
            ImageTable::readFile(images, programFolder, index);
    }
}

std::optional<quint32> otherFontPack(WorkflowContext& context, const ImageSettings& settings, const ImageTarget& target,
                                     ImageSet& images)
{
    // Other.FNT is always removed first, so the builder has to draw it anew instead of keeping an
    // old one.
    if (!removeAll(context, settings, { "Other.FNT" }))
        return std::nullopt;
    FontFileBuilder builder(settings, target);
    if (!buildFont(context, builder, settings, OtherFontNumber))
        return std::nullopt;
    // The first outcome shows whether the rare-character list had anything to draw. NothingToDraw
    // gives 0, and then neither image is collected.
    const bool drawn = !builder.outcomes().isEmpty() && builder.outcomes().first().result != FontFileBuilder::Outcome::Result::NothingToDraw;
    if (!drawn)
        return 0;
    collect(images, builder, settings.programFolder, { ImageTable::Index::OtherHex, ImageTable::Index::OtherFont });
    return bit(ImageTable::Index::OtherHex) | bit(ImageTable::Index::OtherFont);
}

std::optional<quint32> singleByte(WorkflowContext& context, const ImageSettings& settings, const ImageTarget& target,
                                  bool regenerate, ImageSet& images)
{
    if (regenerate && !removeAll(context, settings, SingleByteFiles))
        return std::nullopt;
    FontFileBuilder builder(settings, target);
    // These are font-table numbers, built in this order; the first one that fails ends the step
    // before anything is collected.
    for (const int number : { 0, 1, 2, 3, 8, 4 }) {
        if (!buildFont(context, builder, settings, number))
            return std::nullopt;
    }
    const std::initializer_list<int> indexes { ImageTable::Index::Font8x16,  ImageTable::Index::Font8x24, ImageTable::Index::Font16x32,
                                               ImageTable::Index::Font12x24, ImageTable::Index::Font8H16, ImageTable::Index::Font12L24 };
    collect(images, builder, settings.programFolder, indexes);
    quint32 mask = 0;
    // The six bits are ORed together, so the mask holds exactly the indexes listed above.
    for (const int index : indexes)
        mask |= bit(index);
    return mask;
}

std::optional<quint32> doubleByte(WorkflowContext& context, const ImageSettings& settings, const ImageTarget& target,
                                  bool regenerate, ImageSet& images)
{
    FontFileBuilder builder(settings, target);
    if (regenerate) {
        // 16H16 is removed first; when that fails, the || short-circuits and LFZK is left
        // untouched. LFZK is removed only when no fixed library is used.
        if (!removeAll(context, settings, { Font16H16File }) || (!settings.fixedLfzk && !removeAll(context, settings, { LfzkFile })))
            return std::nullopt;
        // Only 16H16 is drawn by the builder. Without regenerate the builder writes nothing, and
        // collect reads the existing 16H16 file instead.
        if (!buildFont(context, builder, settings, Font16H16Number))
            return std::nullopt;
    }
    collect(images, builder, settings.programFolder, { ImageTable::Index::Font16H16 });
    if (settings.fixedLfzk) {
        // The fixed library is sent as it stands; without one the scale would get no font at all.
        const QString path = ImageTable::filePath(settings.programFolder, ImageTable::Index::Lfzk);
        // A file that is missing reports size 0, so both a missing library and an empty one end
        // the step.
        if (QFileInfo(path).size() <= 0) {
            context.status.AddLine(QDir::toNativeSeparators(path) + QStringLiteral(": ") + GetLangText(FixedFontMissingKey));
            return std::nullopt;
        }
        ImageTable::readFile(images, settings.programFolder, ImageTable::Index::Lfzk);
    } else {
        const QList<quint16> list = LfzkList::load(settings);
        std::optional<QByteArray> library;
        try {
            // The whole LFZK list is rendered, and its size is given as the count. Saving happens
            // inside the try, so a write error is reported the same way as a render error.
            library = LfzkLibrary::render(settings, list, list.size(), context.progress, context.stop);
            if (library)
                ImageFile::save(settings.imagePath(QLatin1String(LfzkFile)), *library);
        } catch (const ImageBuildError& error) {
            context.status.AddLine(error.message());
            return std::nullopt;
        }
        // No library (stopped, or a list without characters) gives the line naming LFZK's file.
        if (!library) {
            failLine(context, settings, QLatin1String(ImageTable::entry(ImageTable::Index::Lfzk)->fileName));
            return std::nullopt;
        }
        images.insert(ImageTable::Index::Lfzk, std::move(*library));
    }
    return bit(ImageTable::Index::Lfzk) | bit(ImageTable::Index::Font16H16);
}

} // namespace DownloadFonts
