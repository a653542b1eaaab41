/*
 * Implements the three hotkey commands. download-hotkey runs DownloadHotkeyWorkflow over a scale
 * list through ConsoleRun. build-hotkey writes the hotkey image from a key file or a PLU file, and
 * hotkey-layout prints a keyboard overlay as a PDF. Folders and lengths come from
 * ImageSettings::fromProcess(). Whether custom hotkey functions are applied comes from
 * GetConfig().isShowCusHotKeyFun, in the download and in the build alike.
 */
#include "HotkeyCommands.h"

#include "ConsoleRun.h"
#include "ImageTargetOptions.h"

#include "config/TConfig.h"
#include "config/WorkDirectory.h"
#include "config/SystemSettings.h"
#include "hotkeys/DownloadHotkeyWorkflow.h"
#include "hotkeys/HotkeyBoard.h"
#include "hotkeys/HotkeyLayoutFile.h"
#include "hotkeys/HotkeyPainting.h"
#include "hotkeys/HotkeyPluList.h"
#include "hotkeys/HotkeyImage.h"
#include "hotkeys/HotkeyKeys.h"
#include "images/ImageFile.h"
#include "images/ImageSettings.h"

#include <QDir>

#include <memory>

QList<CommandOption> DownloadHotkeyCommand::runOptions() const
{
    // The trailing true marks --list as required.
    return { { QStringLiteral("list"), CommandOption::Kind::InputFile, QStringLiteral("FILE.L32"), QStringLiteral("the scale list"), true } };
}

int DownloadHotkeyCommand::executeRun(const CommandLine& line, const RunChoices& choices, Console& console)
{
    // A list that cannot be opened ends the command as a usage error before any scale is
    // contacted.
    const std::optional<ScaleListSnapshot> list = ConsoleRun::openScaleList(name(), line.value(QStringLiteral("list")), "taken", console.err);
    if (!list)
        return ExitCode::Usage;
    // ConsoleRun::runScales runs the workflow with the parsed run choices and turns the scales'
    // results into the exit code.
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
        // A key file is read as it is. Any other file first has the derived key file written to
        // the work directory. That file's path is printed before the image is built, so it is
        // shown even when a later step throws.
        if (HotkeyKeys::isKeyFile(file)) {
            keys = HotkeyKeys::readKeyFile(file);
        } else {
            keys = HotkeyKeys::deriveKeyFile(file, WorkDirectory::current());
            console.out << QDir::toNativeSeparators(QDir(WorkDirectory::current()).filePath(QLatin1String(HotkeyKeys::DerivedFileName))) << '\n';
        }
        // The hotkey functions are read from DB/TESSRA.db under the program folder, and only when
        // the setting is on.
        if (GetConfig().isShowCusHotKeyFun)
            HotkeyKeys::applyHotkeyFunctions(keys, settings.programFolder + QStringLiteral("DB/TESSRA.db"));
        // The image depends on the PLU class from --class and on lfcodeLen; the source file is
        // passed along as well.
        ImageFile::save(path, HotkeyImage::build(keys, target.pluClass, settings.lfcodeLen, file));
    } catch (const ImageBuildError& error) {
        console.err << "tessra-cli build-hotkey: " << error.message() << '\n';
        return exitCodeOf(error);
    }
    // The image path goes to console.report, not console.out.
    console.report << QDir::toNativeSeparators(path) << '\n';
    return ExitCode::Done;
}

QList<CommandOption> HotkeyLayoutCommand::options() const
{
    return {
        { QStringLiteral("plu"), CommandOption::Kind::InputFile, QStringLiteral("FILE"), QStringLiteral("the scale's PLU file (.TXP, .TXT or .PLU)"), true },
        { QStringLiteral("keys"), CommandOption::Kind::InputFile, QStringLiteral("FILE.KEY"),
          QStringLiteral("the key file, or a .HotKey layout with its colours and fonts"), true },
        { QStringLiteral("print"), CommandOption::Kind::OutputFile, QStringLiteral("FILE.pdf"), QStringLiteral("the PDF to write"), true },
    };
}

int HotkeyLayoutCommand::execute(const CommandLine& line, Console& console)
{
    const ImageSettings settings = ImageSettings::fromProcess();
    const QString keyFile = line.value(QStringLiteral("keys"));
    HotkeyBoard board;
    try {
        // The PLU file is read even when a .HotKey layout is given, so a bad --plu fails in both
        // cases, with a usage error.
        QList<HotkeyPlu> plus = HotkeyPluList::read(line.value(QStringLiteral("plu")), settings, systemSettings().DecimalPosition);
        if (HotkeyLayoutFile::isLayoutFile(keyFile))
            board = HotkeyLayoutFile::read(keyFile);
        else
            board.showKeyFile(HotkeyKeys::keyListOf(keyFile, {}), plus);
    } catch (const DataFileError& error) {
        console.err << "tessra-cli hotkey-layout: " << error.message() << '\n';
        return ExitCode::Usage;
    }
    const QString pdf = line.value(QStringLiteral("print"));
    QString problem;
    // A PDF that cannot be written is Failed; the problem text comes from writePdf.
    if (!HotkeyPainting::writePdf(pdf, board, &problem)) {
        console.err << "tessra-cli hotkey-layout: " << QDir::toNativeSeparators(pdf) << ": " << problem << '\n';
        return ExitCode::Failed;
    }
    console.report << QDir::toNativeSeparators(pdf) << '\n';
    return ExitCode::Done;
}
