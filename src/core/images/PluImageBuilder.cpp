#include "PluImageBuilder.h"

#include "ImageFile.h"
#include "InfoBlocks.h"
#include "LfzkList.h"
#include "MessageFile.h"
#include "MessageImage.h"
#include "PluFile.h"
#include "PluImage.h"
#include "RareCharacters.h"
#include "ScaleCodes.h"
#include "SiblingFile.h"

#include <QFile>

PluImageBuilder::PluImageBuilder(ImageSettings settings, ImageTarget target)
    : FSettings(std::move(settings))
    , FTarget(std::move(target))
{
}

PluImageBuilder::~PluImageBuilder() = default;

// Under the Chinese language code every pass starts a new user font: the codes of its names and
// messages point into it.
void PluImageBuilder::startPass()
{
    FImages.clear();
    FWritten.clear();
    FCodes.reset();
    FCodeFor = {};
    if (!FSettings.chinese())
        return;
    FCodes = std::make_unique<ScaleCodes>(LfzkList::load(FSettings), FSettings, FTarget);
    FCodeFor = [codes = FCodes.get()](quint16 character) { return codes->codeFor(character); };
}

QByteArray PluImageBuilder::messageImage(const QString& pluPath, const PluFileContent* content)
{
    const MessageImage messages(FSettings, FTarget, FCodeFor);
    if (content && !content->messages.isEmpty())
        return messages.fromPluTexts(content->messages);
    const QString msgPath = SiblingFile::withExtension(pluPath, QStringLiteral("MSG"));
    if (!QFile::exists(msgPath))
        return {};
    const InfoBlocks::Blocks info = InfoBlocks::fromFile(InfoBlocks::infoPathFor(pluPath), FSettings, FTarget);
    return messages.fromMessages(MessageFile::read(msgPath), info);
}

// The full build starts the other-font list afresh from the names the image holds; a non-empty
// list replaces OtherFnt.txt and Other.Hex, and makes Other.FNT when there is none yet.
void PluImageBuilder::collectRareCharacters(const QList<TPlu>& plus)
{
    RareCharacters rare;
    const qsizetype count = std::min(plus.size(), PluImage::capacity(FTarget.pluClass));
    for (qsizetype i = 0; i < count; ++i)
        rare.collect(plus[i]);
    if (rare.characters().isEmpty())
        return;
    FImages.insert(QStringLiteral("OtherFnt.txt"), rare.listFile());
    FImages.insert(QStringLiteral("Other.Hex"), rare.hexFile(FTarget));
    if (!QFile::exists(FSettings.imagePath(QStringLiteral("Other.FNT"))))
        FImages.insert(QStringLiteral("Other.FNT"), rare.fontFile());
}

void PluImageBuilder::saveAll()
{
    if (FCodes) {
        FImages.insert(QStringLiteral("USER.FNT"), FCodes->userFontFile());
        FImages.insert(QStringLiteral("USER.IDX"), FCodes->userIndexFile());
    }
    for (auto it = FImages.cbegin(); it != FImages.cend(); ++it) {
        ImageFile::saveIfChanged(FSettings.imagePath(it.key()), it.value());
        FWritten.append(it.key());
    }
    FImages.clear();
}

bool PluImageBuilder::buildMessages(const QString& pluPath)
{
    startPass();
    const QByteArray image = messageImage(pluPath, nullptr);
    if (image.isEmpty())
        return false;
    FImages.insert(QStringLiteral("MES.USR"), image);
    saveAll();
    return true;
}

bool PluImageBuilder::build(const QString& pluPath)
{
    startPass();
    const PluFileContent content = PluFile::read(pluPath);
    if (content.version != PluFile::Version)
        return false;
    const QByteArray messages = messageImage(pluPath, &content);
    if (!messages.isEmpty())
        FImages.insert(QStringLiteral("MES.USR"), messages);
    if (FTarget.messageClass == 3)
        FImages.insert(QStringLiteral("MAPPED.USR"), MessageImage(FSettings, FTarget, FCodeFor).mappedBitmap(content.messages));
    FImages.insert(QStringLiteral("PLU.USR"), PluImage::build(content.plus, FSettings, FTarget, FCodeFor));
    if (FSettings.chinese() && FSettings.area == "CHINA")
        collectRareCharacters(content.plus);
    saveAll();
    return true;
}
