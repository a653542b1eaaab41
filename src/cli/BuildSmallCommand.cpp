/*
 * Implements two commands. build-small writes CLEARACT.USR or UNITS.USR into the image folder, the
 * second built from the settings, the target and the loaded LFZK list. build-logo turns the given
 * file into the logo image in one of three band modes. In build-logo, a failure to read or convert
 * the input exits with Usage and a failure to save exits with Failed, which is why the two steps
 * have separate try blocks.
 */
#include "BuildSmallCommand.h"

#include "ImageTargetOptions.h"

#include "images/ImageBuildError.h"
#include "images/ImageFile.h"
#include "images/ImageSettings.h"
#include "images/LfzkList.h"
#include "images/LogoImage.h"
#include "images/SmallImages.h"

#include <QDir>

QList<CommandOption> BuildSmallCommand::options() const
{
    return imageTargetOptions();
}

int BuildSmallCommand::execute(const CommandLine& line, Console& console)
{
    ImageTarget target;
    if (!readImageTarget(line, target, console.err))
        return ExitCode::Usage;
    // Lower-cased, so "ClearAct" or "UNITS" are accepted too; the file name printed is always
    // upper case.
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

QList<CommandOption> BuildLogoCommand::options() const
{
    return { { QStringLiteral("mode"), CommandOption::Kind::Value, QStringLiteral("0|1|2"),
               QStringLiteral("0: column bands (message class 3 scales), 1: rows (No Limit scales, the default), 2: 132 x 64 column bands") } };
}

int BuildLogoCommand::execute(const CommandLine& line, Console& console)
{
    // Without --mode, the rows mode is used.
    std::optional<LogoImage::Mode> mode = LogoImage::Mode::Rows;
    if (line.isSet(QStringLiteral("mode"))) {
        const QString given = line.value(QStringLiteral("mode"));
        // A value longer than one character, such as "01" or "10", is refused without asking
        // modeOf; a nullopt from modeOf is refused as well.
        mode = given.size() == 1 ? LogoImage::modeOf(given.toInt()) : std::nullopt;
        if (!mode) {
            console.err << "tessra-cli build-logo: --mode \"" << given << "\" is not 0, 1 or 2\n";
            return ExitCode::Usage;
        }
    }
    const QString path = ImageSettings::fromProcess().imagePath(QLatin1String(LogoImage::FileName));
    QByteArray logo;
    try {
        logo = LogoImage::fromFile(line.argument(0), *mode);
    } catch (const ImageBuildError& error) {
        console.err << "tessra-cli build-logo: " << error.message() << '\n';
        return ExitCode::Usage;
    }
    try {
        ImageFile::save(path, logo);
    } catch (const ImageBuildError& error) {
        console.err << "tessra-cli build-logo: " << error.message() << '\n';
        return ExitCode::Failed;
    }
    // The saved path goes to the report stream, in native separators.
    console.report << QDir::toNativeSeparators(path) << '\n';
    return ExitCode::Done;
}
