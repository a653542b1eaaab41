#include "BuildPluCommand.h"

#include "ImageTargetOptions.h"

#include "config/LanguageTable.h"
#include "images/ImageBuildError.h"
#include "images/ImageSettings.h"
#include "images/MessageTable.h"
#include "images/PluFile.h"
#include "images/PluImageBuilder.h"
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
    const QString suffix = file.suffix().toUpper();
    const ImageSettings settings = ImageSettings::fromProcess();
    try {
        QString pluPath = path;
        if (suffix != QLatin1String("PLU")) {
            if (suffix == QLatin1String("TXP"))
                MessageTable::convert(SiblingFile::withExtension(path, QStringLiteral("MSG")), path, settings);
            pluPath = PluFile::convertText(path, settings, target);
            console.out << QFileInfo(pluPath).fileName() << '\n';
        }
        PluImageBuilder builder(settings, target);
        if (!builder.build(pluPath)) {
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
