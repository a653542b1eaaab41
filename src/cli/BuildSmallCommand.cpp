#include "BuildSmallCommand.h"

#include "ImageTargetOptions.h"

#include "images/ImageBuildError.h"
#include "images/ImageFile.h"
#include "images/ImageSettings.h"
#include "images/LfzkList.h"
#include "images/SmallImages.h"

int BuildSmallCommand::execute(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList rest = arguments;
    ImageTarget target;
    if (!takeImageTargetOptions(rest, target, err))
        return 2;
    const QString which = rest.size() == 1 ? rest.first().toLower() : QString();
    if (which != QLatin1String("clearact") && which != QLatin1String("units")) {
        err << "usage: tessra-cli [--home DIR] " << usage() << '\n';
        return 2;
    }
    const ImageSettings settings = ImageSettings::fromProcess();
    const bool clear = which == QLatin1String("clearact");
    const QString name = clear ? QStringLiteral("CLEARACT.USR") : QStringLiteral("UNITS.USR");
    try {
        ImageFile::save(settings.imagePath(name), clear ? SmallImages::clearAccounts()
                                                        : SmallImages::units(settings, target, LfzkList::load(settings)));
    } catch (const ImageBuildError& error) {
        err << "tessra-cli build-small: " << error.message() << '\n';
        return 1;
    }
    out << name << '\n';
    return 0;
}
