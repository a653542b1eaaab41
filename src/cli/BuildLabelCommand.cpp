#include "BuildLabelCommand.h"

#include "ImageTargetOptions.h"

#include "images/ImageBuildError.h"
#include "images/ImageSettings.h"
#include "images/LabelImage.h"

#include <QFileInfo>

int BuildLabelCommand::execute(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList rest = arguments;
    ImageTarget target;
    QString slotText;
    bool slotGiven = false;
    if (!takeImageTargetOptions(rest, target, err))
        return 2;
    if (!takeOptionValue(rest, QStringLiteral("--slot"), slotText, slotGiven) || !slotGiven
        || (slotText != QLatin1String("6") && slotText != QLatin1String("7"))) {
        err << "tessra-cli build-label: --slot must be 6 (D0) or 7 (D1)\n";
        return 2;
    }
    if (rest.size() != 1 || rest.first().startsWith(QLatin1String("--"))) {
        err << "usage: tessra-cli [--home DIR] " << usage() << '\n';
        return 2;
    }
    const ImageSettings settings = ImageSettings::fromProcess();
    try {
        const QString name = LabelImage::write(QFileInfo(rest.first()).absoluteFilePath(), slotText.toInt(), settings, target);
        out << name << ' ' << QFileInfo(settings.imagePath(name)).size() << '\n';
    } catch (const ImageBuildError& error) {
        err << "tessra-cli build-label: " << error.message() << '\n';
        return 1;
    }
    return 0;
}
