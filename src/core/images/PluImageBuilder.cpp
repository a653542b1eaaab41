#include "PluImageBuilder.h"

#include "ImageFile.h"
#include "PluFile.h"
#include "PluImage.h"

PluImageBuilder::PluImageBuilder(ImageSettings settings, ImageTarget target)
    : FSettings(std::move(settings))
    , FTarget(std::move(target))
{
}

bool PluImageBuilder::build(const QString& pluPath)
{
    const PluFileContent content = PluFile::read(pluPath);
    if (content.version != PluFile::Version)
        return false;
    const QByteArray pluImage = PluImage::build(content.plus, FSettings, FTarget, {});
    ImageFile::save(FSettings.imagePath(QStringLiteral("PLU.USR")), pluImage);
    return true;
}
