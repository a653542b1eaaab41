#include "LabelPreparation.h"

#include "images/BuildCache.h"
#include "images/ImageBuildError.h"
#include "images/ImageFileWriter.h"
#include "images/InputFile.h"
#include "images/LabelImage.h"

#include <QFileInfo>

#include <mutex>

namespace LabelPreparation {

namespace {

struct LabelKey {
    InputFile::Stamp label;
    int slot = 0;
    ImageSettings settings;
    ImageTarget target;

    bool operator==(const LabelKey&) const = default;
};

// The two slots of a few kinds of scale.
constexpr int KeptLabels = 8;

BuildCache<LabelKey, QByteArray>& labels()
{
    static BuildCache<LabelKey, QByteArray> cache(KeptLabels);
    return cache;
}

std::mutex& preparationLock()
{
    static std::mutex lock;
    return lock;
}

// The image whose file each slot's file was written from last: an image found built before is
// written again when another was written since, or the file is gone.
std::shared_ptr<const QByteArray>& lastSaved(int slot)
{
    static std::shared_ptr<const QByteArray> images[LabelImage::LastSlot - LabelImage::FirstSlot + 1];
    return images[slot - LabelImage::FirstSlot];
}

} // namespace

std::shared_ptr<const QByteArray> build(const QString& labelPath, int slot, const ImageSettings& settings, const ImageTarget& target)
{
    const std::lock_guard<std::mutex> lock(preparationLock());
    const InputFile file = InputFile::read(labelPath, FileRead::DataLimit);
    std::shared_ptr<const QByteArray> image = labels().obtain({ file.stamp(), slot, settings, target }, [&] {
        if (!file.bytes())
            throw ImageBuildError(labelPath, 0, file.problem().key, file.problem().detail.toUtf8());
        return std::make_shared<const QByteArray>(LabelImage::fromBytes(*file.bytes(), labelPath, slot, target, settings.address));
    });
    if (lastSaved(slot) != image || QFileInfo(settings.imagePath(LabelImage::imageName(slot))).size() != image->size()) {
        ImageFileWriter::save(settings.imagePath(LabelImage::imageName(slot)), *image);
        lastSaved(slot) = image;
    }
    return image;
}

} // namespace LabelPreparation
