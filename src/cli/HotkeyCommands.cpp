#include "HotkeyCommands.h"

#include "ConsoleRun.h"
#include "ImageTargetOptions.h"

#include "config/TConfig.h"
#include "config/WorkDirectory.h"
#include "hotkeys/DownloadHotkeyWorkflow.h"
#include "hotkeys/HotkeyImage.h"
#include "hotkeys/HotkeyKeys.h"
#include "images/ImageFile.h"
#include "images/ImageSettings.h"

#include <QDir>

#include <memory>

QList<CommandOption> DownloadHotkeyCommand::runOptions() const
{
    return { { QStringLiteral("list"), CommandOption::Kind::InputFile, QStringLiteral("FILE.L32"), QStringLiteral("the scale list"), true } };
}

int DownloadHotkeyCommand::executeRun(const CommandLine& line, const RunChoices& choices, Console& console)
{
    const std::optional<ScaleListSnapshot> list = ConsoleRun::openScaleList(name(), line.value(QStringLiteral("list")), "taken", console.err);
    if (!list)
        return ExitCode::Usage;
    return ConsoleRun::runScales(std::make_shared<DownloadHotkeyWorkflow>(*list, ImageSettings::fromProcess(), GetConfig().isShowCusHotKeyFun),
                                 choices, name(), console);
}

QList<CommandOption> BuildHotkeyCommand::options() const
{
    return imageTargetOptions();
}

int BuildHotkeyCommand::execute(const CommandLine& line, Console& console)
{
    ImageTarget target;
    if (!readImageTarget(line, target, console.err))
        return ExitCode::Usage;
    const ImageSettings settings = ImageSettings::fromProcess();
    const QString file = line.argument(0);
    const QString path = settings.imagePath(QLatin1String(HotkeyImage::FileName));
    try {
        HotkeyKeys::KeyList keys;
        if (HotkeyKeys::isKeyFile(file)) {
            keys = HotkeyKeys::readKeyFile(file);
        } else {
            keys = HotkeyKeys::deriveKeyFile(file, WorkDirectory::current());
            console.out << QDir::toNativeSeparators(QDir(WorkDirectory::current()).filePath(QLatin1String(HotkeyKeys::DerivedFileName))) << '\n';
        }
        if (GetConfig().isShowCusHotKeyFun)
            HotkeyKeys::applyHotkeyFunctions(keys, settings.programFolder + QStringLiteral("DB/TESSRA.db"));
        ImageFile::save(path, HotkeyImage::build(keys, target.pluClass, settings.lfcodeLen, file));
    } catch (const ImageBuildError& error) {
        console.err << "tessra-cli build-hotkey: " << error.message() << '\n';
        return exitCodeOf(error);
    }
    console.report << QDir::toNativeSeparators(path) << '\n';
    return ExitCode::Done;
}
