/*
 * Builds the download choice for the download command and runs a DownloadWorkflow over the scale
 * list. One table maps each image switch to a bool member of DownloadChoice. The same table
 * produces the command's switches, records which ones were given, and checks which ones the
 * installation kept. With no image option, the choice remembered in the settings file is used with
 * account clearing forced off. With any image option, only the given ones go through
 * DownloadOptionRules::forRun, and each one it drops is named on err.
 */
#include "DownloadCommand.h"

#include "ConsoleInteraction.h"
#include "ConsoleRun.h"

#include "app/DownloadOptionRules.h"
#include "config/SystemSettings.h"
#include "images/ImageSettings.h"
#include "transfer/DownloadChoice.h"
#include "transfer/DownloadWorkflow.h"

#include <memory>

namespace {

// name is the option without its dashes; field points at the DownloadChoice member that the switch
// turns on.
struct ImageOption {
    const char* name;
    bool DownloadChoice::*field;
    const char* help;
};

// runOptions lists the switches in this order.
const ImageOption kImageOptions[] = {
    { "plu", &DownloadChoice::plu, "PLU data (the row's PLU file)" },
    { "label-d0", &DownloadChoice::labelD0, "label format D0" },
    { "label-d1", &DownloadChoice::labelD1, "label format D1" },
    { "function", &DownloadChoice::functionSet, "function settings" },
    { "single-font", &DownloadChoice::singleFont, "single-byte scale fonts" },
    { "double-font", &DownloadChoice::doubleFont, "double-byte fonts: 16H16 and the LFZK library" },
    { "clear-account", &DownloadChoice::clearAccount, "clear the scale's sales records (only when given here, never from the remembered choice)" },
    { "units", &DownloadChoice::units, "user weight units" },
    { "input-method", &DownloadChoice::inputMethod, "input method (IM.BIN)" },
};

} // namespace

QList<CommandOption> DownloadCommand::runOptions() const
{
    // --list comes first, then one switch per table entry, then --logo, which takes a picture path
    // instead of being a switch.
    QList<CommandOption> options { { QStringLiteral("list"), CommandOption::Kind::InputFile, QStringLiteral("FILE.L32"),
                                     QStringLiteral("the scale list"), true } };
    for (const ImageOption& image : kImageOptions)
        options.append({ QLatin1String(image.name), CommandOption::Kind::Switch, {}, QLatin1String(image.help) });
    options.append({ QStringLiteral("logo"), CommandOption::Kind::InputFile, QStringLiteral("PICTURE"),
                     QStringLiteral("the logo made from this picture (Russian installations)") });
    return options;
}

int DownloadCommand::executeRun(const CommandLine& line, const RunChoices& choices, Console& console)
{

    const SystemSettings& settings = systemSettings();
    // The choice as the desktop program's dialog would give it to the run; the kind of the scale
    // read last is not known here.
    const DownloadOptionRules rules = DownloadOptionRules::ofInstallation(settings, settings.ProgramFolder, QByteArray());
    DownloadChoice choice = rules.rememberedForRun(*settings.SettingsFile);
    // The scales' sales are cleared only when --clear-account is on this command line, never
    // because the desktop program's dialog remembered the choice.
    choice.clearAccount = false;
    bool anyGiven = false;
    DownloadChoice given;
    // plu is cleared here so that it is on only when --plu is given, like the table's other
    // switches.
    given.plu = false;
    for (const ImageOption& image : kImageOptions) {
        if (line.isSet(QLatin1String(image.name))) {
            // Through the member pointer, each given switch sets its own field; for example
            // --label-d1 sets given.labelD1.
            given.*image.field = true;
            anyGiven = true;
        }
    }
    if (line.isSet(QStringLiteral("logo"))) {
        given.logo = true;
        given.logoPicture = line.value(QStringLiteral("logo"));
        anyGiven = true;
    }
    if (anyGiven) {
        // The remembered choice is replaced whole, so remembered items not named on the command
        // line are not sent.
        choice = rules.forRun(given);
        // logo is not in the table, so whether it was dropped is checked on its own.
        if (given.logo && !choice.logo)
            console.err << "tessra-cli download: --logo does not apply to this installation ([Language] Code \""
                        << QString::fromLatin1(settings.LanguageCode) << "\") and is left out\n";
        for (const ImageOption& image : kImageOptions) {
            if (given.*image.field && !(choice.*image.field))
                console.err << "tessra-cli download: --" << image.name << " does not apply to this installation ([Language] Code \""
                            << QString::fromLatin1(settings.LanguageCode) << "\") and is left out\n";
        }
    }
    // A choice with nothing left gives Usage before the list is opened, and the message tells
    // whether the given options or the remembered ones were all dropped.
    if (!choice.any()) {
        console.err << "tessra-cli download: nothing to send: "
                    << (anyGiven ? "none of the image options given applies"
                                 : "no image option given, and none of those remembered in SYSTEM.CFG [ChoiceDownLoad] applies")
                    << '\n';
        return ExitCode::Usage;
    }

    // A list that cannot be opened also gives Usage; otherwise the exit code is the one runScales
    // returns.
    const std::optional<ScaleListSnapshot> list = ConsoleRun::openScaleList(name(), line.value(QStringLiteral("list")), "taken", console.err);
    if (!list)
        return ExitCode::Usage;
    return ConsoleRun::runScales(std::make_shared<DownloadWorkflow>(*list, choice, ImageSettings::fromProcess()), choices, name(), console);
}
