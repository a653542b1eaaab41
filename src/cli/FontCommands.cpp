/*
 * Implements three font commands. build-fonts renders a range of font-table fonts through
 * FontFileBuilder, build-lfzk writes LFZK.FNT from the loaded LFZK list, and lfzk-code prints the
 * reference lines of a text. Each command takes its folders and settings from
 * ImageSettings::fromProcess() and checks its options before any work starts. An ImageBuildError
 * becomes the command's exit code through exitCodeOf. The builders get a progress sink that
 * discards everything and a default-constructed StopToken, so results are printed only after the
 * build has returned.
 */
#include "FontCommands.h"

#include "ImageTargetOptions.h"

#include "images/FontFileBuilder.h"
#include "images/FontTable.h"
#include "images/ImageBuildError.h"
#include "images/ImageSettings.h"
#include "images/LfzkLibrary.h"
#include "images/LfzkList.h"
#include "images/LfzkReference.h"
#include "status/ProgressSink.h"
#include "workflow/StopToken.h"

#include <QFileInfo>


namespace {

// The command prints what it made once it is done; a stop is Ctrl-C, which leaves no file.
class QuietProgress : public ProgressSink
{
public:
    // All three overrides do nothing, so no status text or counts reach the console while a build
    // runs.
    void ShowStatus(bool, const QString&) override { }
    void SetTotal(int) override { }
    void SetCurrent(int) override { }
};

// Returns true and leaves number untouched when the option is absent, so the caller's default
// stays. Otherwise only an integer that FontTable::font accepts passes; "--from x" prints the
// error and returns false. On failure number has already been overwritten by toInt, which does not
// matter because the caller then returns Usage.
bool fontNumber(const CommandLine& line, const char* option, int& number, QTextStream& err)
{
    if (!line.isSet(QLatin1String(option)))
        return true;
    const QString value = line.value(QLatin1String(option));
    bool ok = false;
    number = value.toInt(&ok);
    if (!ok || !FontTable::font(number)) {
        err << "tessra-cli: bad value for --" << option << ": \"" << value << "\" (fonts 0 to " << FontTable::LastNumber << ")\n";
        return false;
    }
    return true;
}

} // namespace

QList<CommandOption> BuildFontsCommand::options() const
{
    return QList<CommandOption> { { QStringLiteral("from"), CommandOption::Kind::Value, QStringLiteral("N"), QStringLiteral("the first font (default 0)") },
                                  { QStringLiteral("to"), CommandOption::Kind::Value, QStringLiteral("N"), QStringLiteral("the last font (default 8)") } }
    + imageTargetOptions();
}

int BuildFontsCommand::execute(const CommandLine& line, Console& console)
{
    QTextStream& out = console.out;
    QTextStream& err = console.err;
    ImageTarget target;
    int first = FontTable::FirstNumber;
    int last = FontTable::LastNumber;
    // The checks short-circuit, so a bad image target stops before the font options are read and
    // only the first error is printed. Nothing here requires first to be at most last.
    if (!readImageTarget(line, target, err) || !fontNumber(line, "from", first, err) || !fontNumber(line, "to", last, err))
        return ExitCode::Usage;
    QuietProgress progress;
    const StopToken stop;
    FontFileBuilder builder(ImageSettings::fromProcess(), target);
    try {
        // build may throw ImageBuildError; the outcomes below are read only when it returns
        // normally.
        builder.build(first, last, progress, stop);
    } catch (const ImageBuildError& error) {
        err << "tessra-cli build-fonts: " << error.message() << '\n';
        return exitCodeOf(error);
    }
    // Prints one line per outcome, starting with the font number and file name, then the result's
    // own words.
    for (const FontFileBuilder::Outcome& outcome : builder.outcomes()) {
        out << outcome.number << ' ' << outcome.fileName << ' ';
        switch (outcome.result) {
        case FontFileBuilder::Outcome::Result::Written:
            out << outcome.size << " written, face " << outcome.face << '\n';
            break;
        case FontFileBuilder::Outcome::Result::Kept:
            out << outcome.size << " kept\n";
            break;
        case FontFileBuilder::Outcome::Result::NothingToDraw:
            out << "not made: OtherFnt.txt lists no characters\n";
            break;
        }
    }
    return ExitCode::Done;
}

QList<CommandOption> BuildLfzkCommand::options() const
{
    return imageTargetOptions();
}

int BuildLfzkCommand::execute(const CommandLine& line, Console& console)
{
    QTextStream& out = console.out;
    QTextStream& err = console.err;
    ImageTarget target;
    target.pluClass = PluClass::Plu5120; // without --class the whole list, as the download takes it
    if (!readImageTarget(line, target, err))
        return ExitCode::Usage;
    const ImageSettings settings = ImageSettings::fromProcess();
    const QList<quint16> list = LfzkList::load(settings);
    QuietProgress progress;
    const StopToken stop;
    try {
        // LfzkList::effectiveLength gives how many entries of the loaded list go into the file for
        // the chosen PLU class; the whole list is still passed along.
        LfzkLibrary::build(settings, list, LfzkList::effectiveLength(list.size(), target.pluClass), progress, stop);
    } catch (const ImageBuildError& error) {
        err << "tessra-cli build-lfzk: " << error.message() << '\n';
        return exitCodeOf(error);
    }
    // The size is read back from the file on disk after the build; QFileInfo reports 0 when the
    // file does not exist.
    out << "LFZK.FNT " << QFileInfo(settings.imagePath(QStringLiteral("LFZK.FNT"))).size() << '\n';
    return ExitCode::Done;
}

int LfzkCodeCommand::execute(const CommandLine& line, Console& console)
{
    const ImageSettings settings = ImageSettings::fromProcess();
    const LfzkReference reference(LfzkList::load(settings), settings.fullCode);
    for (const QByteArray& referenceLine : reference.lines(LfzkReference::encode(line.argument(0))))
        console.out << LfzkReference::decode(referenceLine) << '\n';
    return ExitCode::Done;
}
