/*
 * Implements build-plu. A ".PLU" file is built into images directly. Any other file is first
 * converted to a ".PLU" file, whose name is printed, and the images are built from the converted
 * records. Each image written is then printed with its size. A failed build exits with Failed, and
 * an ImageBuildError exits with the status exitCodeOf gives.
 */
#include "BuildPluCommand.h"

#include "ImageTargetOptions.h"

#include "config/LanguageTable.h"
#include "images/ImageBuildError.h"
#include "images/ImageSettings.h"
#include "images/MessageTable.h"
#include "images/PluFile.h"
#include "images/PluImageBuilder.h"
#include "images/PluSources.h"
#include "images/SiblingFile.h"

#include <QDir>
#include <QFileInfo>

QList<CommandOption> BuildPluCommand::options() const
{
    return imageTargetOptions();
}

int BuildPluCommand::execute(const CommandLine& line, Console& console)
{
    ImageTarget target;
    if (!readImageTarget(line, target, console.err))
        return ExitCode::Usage;
    const QString path = line.argument(0);
    const QFileInfo file(path);
    if (!file.exists()) {
        console.err << "tessra-cli build-plu: " << GetLangText("sFileNotExist") << ": " << QDir::toNativeSeparators(path) << '\n';
        return ExitCode::Usage;
    }
    // Upper-cased, so "shop.txp" and "shop.TXP" take the same path.
    const QString suffix = file.suffix().toUpper();
    const ImageSettings settings = ImageSettings::fromProcess();
    try {
        PluImageBuilder builder(settings, target);
        bool built = false;
        QString pluPath = path;
        if (suffix != QLatin1String("PLU")) {
            // For a ".TXP" file, the sibling ".MSG" file is converted before the sources are read.
            if (suffix == QLatin1String("TXP"))
                MessageTable::convert(SiblingFile::withExtension(path, QStringLiteral("MSG")), path, settings);
            // The images are built from the records just converted; the ".PLU" file is for
            // people and tools to look at.
            const PluSources sources = PluSources::read(path, settings);
            const PluFile::Converted converted = PluFile::convert(sources, settings, target);
            converted.save();
            pluPath = converted.pluPath;
            console.out << QFileInfo(pluPath).fileName() << '\n';
            built = builder.build(converted.content, PluImageBuilder::Inputs::of(sources, settings, target, converted.messageLines));
            // save is called only after a successful build.
            if (built)
                builder.save();
        } else {
            built = builder.build(pluPath);
        }
        // Both branches report a false result from build the same way, with the version error
        // text.
        if (!built) {
            console.err << "tessra-cli build-plu: " << pluPath << ": " << GetLangText("sPluVersionError") << '\n';
            return ExitCode::Failed;
        }
        for (const QString& name : builder.writtenFiles())
            console.out << name << ' ' << QFileInfo(settings.imagePath(name)).size() << '\n';
    } catch (const ImageBuildError& error) {
        console.err << "tessra-cli build-plu: " << error.message() << '\n';
        return exitCodeOf(error);
    }
    return ExitCode::Done;
}
