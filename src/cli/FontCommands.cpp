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
    void ShowStatus(bool, const QString&) override { }
    void SetTotal(int) override { }
    void SetCurrent(int) override { }
};

bool takeFontNumber(QStringList& arguments, const QString& option, int& number, QTextStream& err)
{
    QString value;
    bool present = false;
    if (!takeOptionValue(arguments, option, value, present)) {
        err << "tessra-cli: " << option << " needs a font number\n";
        return false;
    }
    if (!present)
        return true;
    bool ok = false;
    number = value.toInt(&ok);
    if (!ok || !FontTable::font(number)) {
        err << "tessra-cli: bad value for " << option << ": \"" << value << "\" (fonts 0 to " << FontTable::LastNumber << ")\n";
        return false;
    }
    return true;
}

bool noMoreArguments(const QStringList& rest, const Command& command, QTextStream& err)
{
    if (rest.isEmpty())
        return true;
    err << "usage: tessra-cli [--home DIR] " << command.usage() << '\n';
    return false;
}

} // namespace

int BuildFontsCommand::execute(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList rest = arguments;
    ImageTarget target;
    int first = FontTable::FirstNumber;
    int last = FontTable::LastNumber;
    if (!takeImageTargetOptions(rest, target, err) || !takeFontNumber(rest, QStringLiteral("--from"), first, err)
        || !takeFontNumber(rest, QStringLiteral("--to"), last, err) || !noMoreArguments(rest, *this, err))
        return 2;
    QuietProgress progress;
    const StopToken stop;
    FontFileBuilder builder(ImageSettings::fromProcess(), target);
    try {
        builder.build(first, last, progress, stop);
    } catch (const ImageBuildError& error) {
        err << "tessra-cli build-fonts: " << error.message() << '\n';
        return 1;
    }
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
    return 0;
}

int BuildLfzkCommand::execute(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList rest = arguments;
    ImageTarget target;
    target.pluClass = PluClass::Plu5120; // without --class the whole list, as the download takes it
    if (!takeImageTargetOptions(rest, target, err) || !noMoreArguments(rest, *this, err))
        return 2;
    const ImageSettings settings = ImageSettings::fromProcess();
    const QList<quint16> list = LfzkList::load(settings);
    QuietProgress progress;
    const StopToken stop;
    try {
        LfzkLibrary::build(settings, list, LfzkList::effectiveLength(list.size(), target.pluClass), progress, stop);
    } catch (const ImageBuildError& error) {
        err << "tessra-cli build-lfzk: " << error.message() << '\n';
        return 1;
    }
    out << "LFZK.FNT " << QFileInfo(settings.imagePath(QStringLiteral("LFZK.FNT"))).size() << '\n';
    return 0;
}

int LfzkCodeCommand::execute(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.size() != 1) {
        err << "usage: tessra-cli [--home DIR] " << usage() << '\n';
        return 2;
    }
    const ImageSettings settings = ImageSettings::fromProcess();
    const LfzkReference reference(LfzkList::load(settings), settings.fullCode);
    for (const QByteArray& line : reference.lines(LfzkReference::encode(arguments.first())))
        out << LfzkReference::decode(line) << '\n';
    return 0;
}
