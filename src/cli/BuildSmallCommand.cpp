#include "BuildSmallCommand.h"

#include "ImageTargetOptions.h"

#include "images/ImageBuildError.h"
#include "images/ImageFile.h"
#include "images/ImageSettings.h"
#include "images/LfzkList.h"
#include "images/SmallImages.h"

QList<CommandOption> BuildSmallCommand::options() const
{
    return imageTargetOptions();
}

int BuildSmallCommand::execute(const CommandLine& line, Console& console)
{
    ImageTarget target;
    if (!readImageTarget(line, target, console.err))
        return ExitCode::Usage;
    const QString which = line.argument(0).toLower();
    if (which != QLatin1String("clearact") && which != QLatin1String("units")) {
        console.err << "tessra-cli build-small: \"" << line.argument(0) << "\" is neither clearact nor units\n";
        return ExitCode::Usage;
    }
    const ImageSettings settings = ImageSettings::fromProcess();
    const bool clear = which == QLatin1String("clearact");
    const QString name = clear ? QStringLiteral("CLEARACT.USR") : QStringLiteral("UNITS.USR");
    try {
        ImageFile::save(settings.imagePath(name), clear ? SmallImages::clearAccounts()
                                                        : SmallImages::units(settings, target, LfzkList::load(settings)));
    } catch (const ImageBuildError& error) {
        console.err << "tessra-cli build-small: " << error.message() << '\n';
        return exitCodeOf(error);
    }
    console.out << name << '\n';
    return ExitCode::Done;
}
