/*
 * Runs a PLU build pass. Inputs::of gathers the messages, information blocks, LFZK list and
 * other-font flag from the files read once. build and buildMessages call startPass, fill FImages
 * in memory and finish with finishPass, which adds the user font files. save then writes FImages.
 * startPass has to come first in a pass because FCodeFor calls into the FCodes object it creates.
 */
#include "PluImageBuilder.h"

#include "DataText.h"
#include "ImageBuildError.h"
#include "ImageFile.h"
#include "LfzkList.h"
#include "MessageFile.h"
#include "MessageImage.h"
#include "PluFile.h"
#include "PluImage.h"
#include "PluSources.h"
#include "RareCharacters.h"
#include "ScaleCodes.h"

namespace {

[[noreturn]] void unreadable(const InputFile& file)
{
    throw ImageBuildError(file.path(), file.problem().line, file.problem().key, file.problem().detail.toUtf8());
}

// The text of a file read already; nothing when it is missing.
std::optional<QByteArray> textOf(const InputFile& file)
{
    if (file.missing())
        return std::nullopt;
    if (!file.bytes())
        unreadable(file);
    return DataText::text(*file.bytes(), file.path());
}

} // namespace

PluImageBuilder::Inputs PluImageBuilder::Inputs::of(const PluSources& sources, const ImageSettings& settings, const ImageTarget& target,
                                                    const std::optional<QByteArrayList>& messageLines)
{
    // Lines just written by a ".TXT" conversion take precedence over reading the ".MSG" file
    // again.
    Inputs inputs;
    if (messageLines) {
        inputs.messages = MessageFile::fromLines(*messageLines);
    } else if (const std::optional<QByteArray> text = textOf(sources.messages)) {
        inputs.messages = MessageFile::fromText(*text);
    }
    // The ".INFO" file is read only when there are messages; otherwise info stays at the zero
    // default.
    if (inputs.messages) {
        if (const std::optional<QByteArray> info = textOf(sources.info))
            inputs.info = InfoBlocks::fromLines(DataText::splitLines(*info), settings, target);
    }
    // An LFZK file that could not be read leaves the list empty instead of throwing.
    if (settings.chinese() && sources.lfzk.bytes())
        inputs.lfzk = LfzkList::parse(*sources.lfzk.bytes());
    inputs.otherFontExists = sources.otherFontExists;
    return inputs;
}

PluImageBuilder::PluImageBuilder(ImageSettings settings, ImageTarget target)
    : FSettings(std::move(settings))
    , FTarget(std::move(target))
{
}

PluImageBuilder::~PluImageBuilder() = default;

// Under the Chinese language code every pass starts a new user font: the codes of its names and
// messages point into it.
void PluImageBuilder::startPass(const QList<quint16>& lfzk)
{
    // FCodeFor holds a raw pointer into FCodes, so both are reset together; otherwise the function
    // could outlive the object it calls.
    FImages.clear();
    FWritten.clear();
    FCodes.reset();
    FCodeFor = {};
    if (!FSettings.chinese())
        return;
    FCodes = std::make_unique<ScaleCodes>(lfzk, FSettings, FTarget);
    FCodeFor = [codes = FCodes.get()](quint16 character) { return codes->codeFor(character); };
}

void PluImageBuilder::finishPass()
{
    if (FCodes) {
        FImages.insert(QStringLiteral("USER.FNT"), FCodes->userFontFile());
        FImages.insert(QStringLiteral("USER.IDX"), FCodes->userIndexFile());
    }
}

QByteArray PluImageBuilder::messageImage(const PluFileContent* content, const Inputs& inputs)
{
    const MessageImage messages(FSettings, FTarget, FCodeFor);
    // Cleared on every call; only the fromMessages path sets it again.
    FShortenedMessages.clear();
    // Message texts carried in the ".PLU" file take precedence over the ".MSG" file.
    if (content && !content->messages.isEmpty())
        return messages.fromPluTexts(content->messages);
    if (!inputs.messages)
        return {};
    QByteArray image = messages.fromMessages(*inputs.messages, inputs.info);
    FShortenedMessages = messages.shortened();
    return image;
}

// The full build starts the other-font list afresh from the names the image holds; a non-empty
// list replaces OtherFnt.txt and Other.Hex, and makes Other.FNT when there is none yet.
void PluImageBuilder::collectRareCharacters(const QList<TPlu>& plus, bool otherFontExists)
{
    RareCharacters rare;
    // Only PLUs that fit the class capacity are scanned, the same ones PLU.USR holds.
    const qsizetype count = std::min(plus.size(), PluImage::capacity(FTarget.pluClass));
    for (qsizetype i = 0; i < count; ++i)
        rare.collect(plus[i]);
    if (rare.characters().isEmpty())
        return;
    FImages.insert(QStringLiteral("OtherFnt.txt"), rare.listFile());
    FImages.insert(QStringLiteral("Other.Hex"), rare.hexFile(FTarget));
    if (!otherFontExists)
        FImages.insert(QStringLiteral("Other.FNT"), rare.fontFile());
}

void PluImageBuilder::save()
{
    FWritten.clear();
    // QMap iterates in key order, which gives FWritten its name order.
    for (auto it = FImages.cbegin(); it != FImages.cend(); ++it) {
        ImageFile::saveIfChanged(FSettings.imagePath(it.key()), it.value());
        FWritten.append(it.key());
    }
}

bool PluImageBuilder::buildMessages(const QString& pluPath)
{
    const Inputs inputs = Inputs::of(PluSources::read(pluPath, FSettings), FSettings, FTarget);
    startPass(inputs.lfzk);
    const QByteArray image = messageImage(nullptr, inputs);
    // Without messages nothing is saved and finishPass is skipped, so no user font files are
    // written either.
    if (image.isEmpty()) {
        FImages.clear();
        return false;
    }
    FImages.insert(QStringLiteral("MES.USR"), image);
    finishPass();
    save();
    return true;
}

bool PluImageBuilder::build(const QString& pluPath)
{
    PluSources sources = PluSources::read(pluPath, FSettings);
    sources.form = PluSources::Form::Plu;
    if (!sources.source.bytes())
        throw ImageBuildError(pluPath, 0, sources.source.problem().key, sources.source.problem().detail.toUtf8());
    const PluFileContent content = PluFile::decode(*sources.source.bytes(), pluPath);
    if (content.version != PluFile::Version)
        return false;
    // The whole pass is built in memory first; save runs only after it succeeded.
    if (!build(content, Inputs::of(sources, FSettings, FTarget)))
        return false;
    save();
    return true;
}

bool PluImageBuilder::build(const PluFileContent& content, const Inputs& inputs)
{
    startPass(inputs.lfzk);
    FImages.clear();
    // A wrong version returns after startPass, leaving FImages empty.
    if (content.version != PluFile::Version)
        return false;
    const QByteArray messages = messageImage(&content, inputs);
    if (!messages.isEmpty())
        FImages.insert(QStringLiteral("MES.USR"), messages);
    // MAPPED.USR is built only for message class 3, even when the file carries no message texts.
    if (FTarget.messageClass == 3)
        FImages.insert(QStringLiteral("MAPPED.USR"), MessageImage(FSettings, FTarget, FCodeFor).mappedBitmap(content.messages));
    FImages.insert(QStringLiteral("PLU.USR"), PluImage::build(content.plus, FSettings, FTarget, FCodeFor));
    if (FSettings.chinese() && FSettings.area == "CHINA")
        collectRareCharacters(content.plus, inputs.otherFontExists);
    // Runs after every image that uses FCodeFor is built, so USER.FNT and USER.IDX come from the
    // codes as they stand at the end of the pass.
    finishPass();
    return true;
}
