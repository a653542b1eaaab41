#include "BuildPluCommand.h"

#include "ImageTargetOptions.h"

#include "config/LanguageTable.h"
#include "images/ImageBuildError.h"
#include "images/ImageSettings.h"
#include "images/MessageTable.h"
#include "images/PluFile.h"
#include "images/PluImageBuilder.h"
#include "images/SiblingFile.h"

#include <QFile>
#include <QFileInfo>

int BuildPluCommand::execute(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList rest = arguments;
    ImageTarget target;
    if (!takeImageTargetOptions(rest, target, err))
        return 2;
    if (rest.size() != 1 || rest.first().startsWith(QLatin1String("--"))) {
        err << "usage: tessra-cli [--home DIR] " << usage() << '\n';
        return 2;
    }
    const QFileInfo file(rest.first());
    if (!file.isFile()) {
        err << "tessra-cli build-plu: " << GetLangText("sFileNotExist") << ": " << rest.first() << '\n';
        return 1;
    }
    const QString path = file.absoluteFilePath();
    const QString suffix = file.suffix().toUpper();
    const ImageSettings settings = ImageSettings::fromProcess();
    try {
        QString pluPath = path;
        if (suffix != QLatin1String("PLU")) {
            if (suffix == QLatin1String("TXP"))
                MessageTable::convert(SiblingFile::withExtension(path, QStringLiteral("MSG")), path, settings);
            pluPath = PluFile::convertText(path, settings, target);
            out << QFileInfo(pluPath).fileName() << '\n';
        }
        PluImageBuilder builder(settings, target);
        if (!builder.build(pluPath)) {
            err << "tessra-cli build-plu: " << pluPath << ": " << GetLangText("sPluVersionError") << '\n';
            return 1;
        }
        for (const QString& name : builder.writtenFiles())
            out << name << ' ' << QFileInfo(settings.imagePath(name)).size() << '\n';
    } catch (const ImageBuildError& error) {
        err << "tessra-cli build-plu: " << error.message() << '\n';
        return 1;
    }
    return 0;
}
