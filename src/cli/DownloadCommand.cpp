#include "DownloadCommand.h"

#include "ConsoleInteraction.h"
#include "ConsoleRun.h"

#include "app/DownloadOptionRules.h"
#include "config/SystemSettings.h"
#include "images/ImageSettings.h"
#include "status/TextStatusSink.h"
#include "transfer/DownloadChoice.h"
#include "transfer/DownloadWorkflow.h"

#include <memory>
#include <utility>

namespace {

constexpr char Usage[] = "usage: tessra-cli [--home DIR] download --list FILE.L32 [--plu] [--label-d0] [--label-d1] [--function] "
                         "[--single-font] [--double-font] [--clear-account] [--units] [--input-method] [--yes|--no]\n";

// Takes the image options out of arguments; any option given replaces the remembered choice.
// Clearing the scales' sales is never taken from the remembered choice: only --clear-account on
// this command line clears them.
void takeChoice(QStringList& arguments, DownloadChoice& choice)
{
    choice.clearAccount = false;
    DownloadChoice flagged;
    flagged.plu = false;
    const std::pair<const char*, bool*> options[] = {
        { "--plu", &flagged.plu },
        { "--label-d0", &flagged.labelD0 },
        { "--label-d1", &flagged.labelD1 },
        { "--function", &flagged.functionSet },
        { "--single-font", &flagged.singleFont },
        { "--double-font", &flagged.doubleFont },
        { "--clear-account", &flagged.clearAccount },
        { "--units", &flagged.units },
        { "--input-method", &flagged.inputMethod },
    };
    bool any = false;
    for (const auto& [option, value] : options) {
        if (arguments.removeAll(QLatin1String(option)) > 0) {
            *value = true;
            any = true;
        }
    }
    if (any)
        choice = flagged;
}

} // namespace

int DownloadCommand::execute(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList rest = arguments;
    ConsoleInteraction::Answer answer;
    if (!ConsoleInteraction::takeAnswerOption(rest, answer)) {
        err << "tessra-cli download: give --yes or --no, not both\n" << Usage;
        return 2;
    }
    const SystemSettings& settings = systemSettings();
    // The remembered choice as the desktop program's dialog would give it to the run; the kind
    // of the scale read last is not known here.
    DownloadChoice choice = DownloadOptionRules::ofInstallation(settings, settings.ProgramFolder, QByteArray()).rememberedForRun(*settings.SettingsFile);
    takeChoice(rest, choice);
    if (rest.size() != 2 || rest.first() != QLatin1String("--list")) {
        err << Usage;
        return 2;
    }

    const std::optional<ScaleListSnapshot> list = ConsoleRun::openScaleList(QStringLiteral("download"), rest.at(1), "taken", err);
    if (!list)
        return 2;

    TextStatusSink status;
    const bool ok = ConsoleRun::run(std::make_shared<DownloadWorkflow>(*list, choice, ImageSettings::fromProcess()), answer, status,
                                    out, err);
    ConsoleRun::printRowMarks(*list, status, [](const ScaleRow& row) { return row.selected() && row.hasAddress(); }, err);
    return ok ? 0 : 1;
}
