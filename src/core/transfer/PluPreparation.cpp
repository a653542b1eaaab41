#include "PluPreparation.h"

#include "ImageTable.h"

#include "config/LanguageTable.h"
#include "images/BuildCache.h"
#include "images/ImageBuildError.h"
#include "images/ImageFileWriter.h"
#include "images/MessageTable.h"
#include "images/PluFile.h"
#include "images/PluImageBuilder.h"
#include "images/PluSources.h"
#include "images/SiblingFile.h"
#include "status/StatusSink.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <mutex>

namespace {

// A scale's facts that the PLU pass does not use (the label flags, the firmware number, the LFZK
// limit it reports) are left out, so scales that differ only in them share one pass.
ImageTarget passTarget(ImageTarget target)
{
    target.labelFlags = {};
    target.firmwareNumber = 0;
    target.lfzkCharacterLimit = 0;
    return target;
}

struct PassKey {
    QList<InputFile::Stamp> stamps;
    bool otherFontExists = false;
    ImageSettings settings;
    ImageTarget target;

    bool operator==(const PassKey&) const = default;
};

struct Pass {
    ImageSet images;
    quint32 mask = 0;
    // The image files of the pass, by path.
    QList<std::pair<QString, QByteArray>> files;
    // The ".MSG" file and its long messages written cut to one block.
    QString messageFile;
    QList<int> shortenedMessages;

    void save() const
    {
        for (const auto& [path, bytes] : files)
            ImageFileWriter::save(path, bytes);
    }
    // Whether every file is there with its size (none was deleted or replaced by another).
    bool saved() const
    {
        return std::all_of(files.cbegin(), files.cend(), [](const auto& file) { return QFileInfo(file.first).size() == file.second.size(); });
    }
};

// A handful: one per kind of scale of a shop's PLU files, and the files of a run or two.
constexpr int KeptPasses = 8;

BuildCache<PassKey, Pass>& passes()
{
    static BuildCache<PassKey, Pass> cache(KeptPasses);
    return cache;
}

std::mutex& preparationLock()
{
    static std::mutex lock;
    return lock;
}

// The pass whose image files were written last. Images found built before are written again
// when another pass wrote its files since, or one of the files is gone, so after a run the files
// hold the last scale's images.
std::shared_ptr<const Pass>& lastSaved()
{
    static std::shared_ptr<const Pass> pass;
    return pass;
}

// The image-table index of a file of the PLU pass, -1 for a file that is no image (OtherFnt.txt).
int indexOfPassFile(const QString& name)
{
    for (const int index : { ImageTable::Index::Plu, ImageTable::Index::Message, ImageTable::Index::Mapped, ImageTable::Index::UserFont,
                             ImageTable::Index::UserIndex, ImageTable::Index::OtherHex, ImageTable::Index::OtherFont }) {
        if (name.compare(QLatin1String(ImageTable::entry(index)->fileName), Qt::CaseInsensitive) == 0)
            return index;
    }
    return -1;
}

bool ownImage(int index)
{
    return index != ImageTable::Index::OtherHex && index != ImageTable::Index::OtherFont;
}

std::shared_ptr<const Pass> buildPass(const PluSources& sources, const ImageSettings& settings, const ImageTarget& target,
                                      StatusLines& status)
{
    PluFileContent content;
    std::optional<PluFile::Converted> converted;
    std::optional<QByteArrayList> messageLines;
    QString pluPath = sources.source.path();
    if (sources.form == PluSources::Form::Plu) {
        if (!sources.source.bytes())
            throw ImageBuildError(pluPath, 0, sources.source.problem().key, sources.source.problem().detail.toUtf8());
        content = PluFile::decode(*sources.source.bytes(), pluPath);
    } else {
        converted = PluFile::convert(sources, settings, target);
        content = converted->content;
        messageLines = converted->messageLines;
        pluPath = converted->pluPath;
    }
    PluImageBuilder builder(settings, target);
    if (content.version != PluFile::Version
        || !builder.build(content, PluImageBuilder::Inputs::of(sources, settings, target, messageLines))) {
        status.AddLine(QDir::toNativeSeparators(pluPath) + QStringLiteral(": ") + GetLangText("sPluVersionError"));
        return nullptr;
    }
    // The work files beside the PLU file follow from it alone: they are written once, when it is
    // converted, and the records are laid out on the writer's thread.
    if (converted) {
        if (converted->messageLines)
            ImageFileWriter::save(converted->messagePath, converted->messageFile);
        ImageFileWriter::save(converted->pluPath, [plus = content.plus, info = content.info] { return PluFile::encode(plus, info); });
    }
    auto pass = std::make_shared<Pass>();
    pass->messageFile = SiblingFile::withExtension(sources.source.path(), QStringLiteral("MSG"));
    pass->shortenedMessages = builder.shortenedMessages();
    for (auto it = builder.images().cbegin(); it != builder.images().cend(); ++it) {
        pass->files.append({ settings.imagePath(it.key()), it.value() });
        const int index = indexOfPassFile(it.key());
        if (index < 0)
            continue;
        pass->images.insert(index, it.value());
        if (ownImage(index))
            pass->mask |= quint32(1) << index;
    }
    return pass;
}

} // namespace

bool PluPreparation::isTextPluFile(const QString& source)
{
    const QString suffix = QFileInfo(source).suffix();
    return suffix.isEmpty() || suffix.compare(QLatin1String("TXP"), Qt::CaseInsensitive) == 0;
}

PluPreparation PluPreparation::build(const QString& source, const ImageSettings& settings, const ImageTarget& target, StatusLines& status)
{
    PluPreparation result;
    const std::lock_guard<std::mutex> lock(preparationLock());
    // A ".PLU" or ".MSG" file that another preparation converted may still be on its way.
    ImageFileWriter::flush();
    try {
        if (isTextPluFile(source))
            MessageTable::convert(SiblingFile::withExtension(source, QStringLiteral("MSG")), source, settings);
        const PluSources sources = PluSources::read(source, settings);
        const PassKey key { sources.stamps(), sources.otherFontExists, settings, passTarget(target) };
        const std::shared_ptr<const Pass> pass = passes().obtain(key, [&] { return buildPass(sources, settings, target, status); });
        if (!pass)
            return result;
        if (lastSaved() != pass || !pass->saved()) {
            pass->save();
            lastSaved() = pass;
        }
        for (int message : pass->shortenedMessages) {
            status.AddLine(QDir::toNativeSeparators(pass->messageFile) + QStringLiteral(": ") + QString::number(message) + QStringLiteral(": ")
                           + GetLangText("sMessageShortened"));
        }
        result.Mask = pass->mask;
        result.Images = SharedImageSet(pass, &pass->images);
    } catch (const ImageBuildError& error) {
        status.AddLine(error.message());
        return result;
    }
    result.Ok = true;
    return result;
}

int PluPreparation::reused()
{
    return passes().hits();
}

int PluPreparation::built()
{
    return passes().builds();
}

void PluPreparation::forgetBuilt()
{
    passes().clear();
}
