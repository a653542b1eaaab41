/*
 * Builds a PLU update pass in memory. Under the Chinese language code a ScaleCodes is built from
 * LFZK and given the scale's current user font before PLU.USR is written. Writing the records
 * through codeFor is what adds new characters, so USER.FNT and USER.IDX are taken only after that.
 * In China the other-font list is continued from OtherFnt.txt, and its files are added only when
 * the update's names brought new characters.
 */
#include "PluUpdateBuild.h"

#include "DataText.h"
#include "ImageSettings.h"
#include "RareCharacters.h"
#include "ScaleCodes.h"
#include "UpdateImages.h"

#include "config/FileRead.h"

#include <QFileInfo>

#include <memory>

namespace PluUpdateBuild {

namespace {

// The other-font list as OtherFnt.txt left it; empty when there is none or it cannot be read.
QByteArrayList savedRareCharacters(const ImageSettings& settings)
{
    const std::optional<QByteArray> bytes = FileRead::read(settings.imagePath(QStringLiteral("OtherFnt.txt")), FileRead::ImageLimit);
    return bytes ? RareCharacters::fromListFile(*bytes) : QByteArrayList();
}

} // namespace

QMap<QString, QByteArray> build(const QList<TPlu>& plus, const ImageSettings& settings, const ImageTarget& target,
                                const QList<quint16>& lfzk, const UserFontOnScale& onScale)
{
    QMap<QString, QByteArray> images;
    std::unique_ptr<ScaleCodes> codes;
    PluSlot::CodeFor codeFor;
    if (settings.chinese()) {
        codes = std::make_unique<ScaleCodes>(lfzk, settings, target);
        codes->adoptUserFont(onScale.characters, onScale.lastBlockBytes);
        codeFor = [&codes](quint16 character) { return codes->codeFor(character); };
    }
    // Must come before USER.FNT and USER.IDX are read, since encoding the names grows the user
    // font.
    images.insert(QStringLiteral("PLU.USR"), UpdateImages::pluUpdate(plus, settings, target, codeFor));
    if (!codes)
        return images;
    images.insert(QStringLiteral("USER.FNT"), codes->userFontFile());
    images.insert(QStringLiteral("USER.IDX"), codes->userIndexFile());
    if (settings.area != "CHINA")
        return images;
    RareCharacters rare;
    rare.setCharacters(savedRareCharacters(settings));
    // Compared with the count after collecting, to tell whether any name added a character.
    const qsizetype before = rare.characters().size();
    for (const TPlu& plu : plus)
        rare.collect(plu);
    if (rare.characters().size() == before)
        return images;
    images.insert(QStringLiteral("OtherFnt.txt"), rare.listFile());
    images.insert(QStringLiteral("Other.Hex"), rare.hexFile(target));
    // Other.FNT is added only when none exists yet in the image folder.
    if (!QFileInfo::exists(settings.imagePath(QStringLiteral("Other.FNT"))))
        images.insert(QStringLiteral("Other.FNT"), rare.fontFile());
    return images;
}

} // namespace PluUpdateBuild
