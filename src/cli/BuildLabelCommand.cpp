/*
 * Implements build-label: reads the image target options and the slot, writes the label image with
 * LabelImage::write, and prints the written file's name and size in bytes.
 */
#include "BuildLabelCommand.h"

#include "ImageTargetOptions.h"

#include "images/ImageBuildError.h"
#include "images/ImageSettings.h"
#include "images/LabelImage.h"

#include <QFileInfo>

QList<CommandOption> BuildLabelCommand::options() const
{
    return QList<CommandOption> { { QStringLiteral("slot"), CommandOption::Kind::Value, QStringLiteral("6|7"),
                                    QStringLiteral("the label slot: 6 (D0) or 7 (D1)"), true } }
    + imageTargetOptions();
}

int BuildLabelCommand::execute(const CommandLine& line, Console& console)
{
    ImageTarget target;
    if (!readImageTarget(line, target, console.err))
        return ExitCode::Usage;
    const QString slotText = line.value(QStringLiteral("slot"));
    // Only the exact texts 6 and 7 pass, so toInt below never sees anything else.
    if (slotText != QLatin1String("6") && slotText != QLatin1String("7")) {
        console.err << "tessra-cli build-label: --slot must be 6 (D0) or 7 (D1)\n";
        return ExitCode::Usage;
    }
    const ImageSettings settings = ImageSettings::fromProcess();
    try {
        const QString name = LabelImage::write(line.argument(0), slotText.toInt(), settings, target);
        // The size is read back from the file just written into the image folder.
        console.out << name << ' ' << QFileInfo(settings.imagePath(name)).size() << '\n';
    } catch (const ImageBuildError& error) {
        console.err << "tessra-cli build-label: " << error.message() << '\n';
        // The exit status depends on the error, through exitCodeOf.
        return exitCodeOf(error);
    }
    return ExitCode::Done;
}
