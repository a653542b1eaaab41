/*
 * Builds the PLU.USR image for the build-update-plu and build-update-price commands without
 * sending anything to a scale. Both commands take their options from updateTargetOptions and run
 * through buildUpdate. They differ only in the lambda that turns the read update file into image
 * bytes. buildUpdate reads the image target, reads the update file, reports its problems, saves
 * PLU.USR into the image folder and prints the path. It maps build errors to exit codes.
 */
#include "BuildUpdateCommands.h"

#include "ImageTargetOptions.h"

#include "images/ImageBuildError.h"
#include "images/ImageFile.h"
#include "images/ImageSettings.h"
#include "images/LfzkList.h"
#include "images/PluUpdateBuild.h"
#include "images/UpdateFile.h"
#include "images/UpdateImages.h"

#include <QDir>

namespace {

// Keeps from the shared target options only "class", which is made required, and "kind" when
// withKind is set; every other option is dropped. The order follows imageTargetOptions().
QList<CommandOption> updateTargetOptions(bool withKind)
{
    QList<CommandOption> options;
    for (const CommandOption& option : imageTargetOptions()) {
        if (option.name == QLatin1String("class")) {
            // A copy is changed, so the shared declaration keeps "class" optional for the other
            // commands.
            CommandOption required = option;
            required.required = true;
            options.append(required);
        } else if (withKind && option.name == QLatin1String("kind")) {
            options.append(option);
        }
    }
    return options;
}

// Reads the update file, reporting each line that names no PLU; builds and saves PLU.USR.
template <typename Build>
int buildUpdate(const QString& command, const CommandLine& line, Console& console, Build build)
{
    ImageTarget target;
    // An unreadable target is a usage error (exit 2), reported by readImageTarget itself on err.
    if (!readImageTarget(line, target, console.err))
        return ExitCode::Usage;
    const ImageSettings settings = ImageSettings::fromProcess();
    try {
        // argument(0) is the FILE argument, already made absolute in the work folder by the
        // framework.
        const UpdateFile::Content content = UpdateFile::read(line.argument(0), settings);
        for (const QString& problem : content.problems)
            console.err << "tessra-cli " << command << ": " << problem << '\n';
        const QString path = settings.imagePath(QStringLiteral("PLU.USR"));
        // The image is saved even when lines were reported, so exit 1 still leaves a fresh PLU.USR
        // behind.
        ImageFile::save(path, build(content, settings, target));
        console.out << QDir::toNativeSeparators(path) << '\n';
        return content.problems.isEmpty() ? ExitCode::Done : ExitCode::Failed;
    } catch (const ImageBuildError& error) {
        console.err << "tessra-cli " << command << ": " << error.message() << '\n';
        return exitCodeOf(error);
    }
}

} // namespace

QList<CommandOption> BuildUpdatePluCommand::options() const
{
    return updateTargetOptions(true);
}

int BuildUpdatePluCommand::execute(const CommandLine& line, Console& console)
{
    return buildUpdate(name(), line, console, [](const UpdateFile::Content& content, const ImageSettings& settings, const ImageTarget& target) {
        // The PLU build yields images by file name; only the one named PLU.USR is written here.
        return PluUpdateBuild::build(content.plus, settings, target, LfzkList::load(settings), {}).value(QStringLiteral("PLU.USR"));
    });
}

QList<CommandOption> BuildUpdatePriceCommand::options() const
{
    return updateTargetOptions(false);
}

int BuildUpdatePriceCommand::execute(const CommandLine& line, Console& console)
{
    return buildUpdate(name(), line, console, [](const UpdateFile::Content& content, const ImageSettings& settings, const ImageTarget& target) {
        // The price build returns the PLU.USR bytes directly.
        return UpdateImages::priceUpdate(content.plus, settings, target);
    });
}
