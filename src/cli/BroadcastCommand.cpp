#include "BroadcastCommand.h"

#include "ConsoleInteraction.h"
#include "ConsoleRun.h"
#include "ImageTargetOptions.h"

#include "images/ImageSettings.h"
#include "status/ProgressModel.h"
#include "status/TextStatusSink.h"
#include "transfer/BroadcastChoice.h"
#include "transfer/BroadcastWorkflow.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <utility>

namespace {

constexpr char Usage[] = "usage: tessra-cli [--home DIR] broadcast --list FILE.L32 --scale-type 1024|5120 [--plu-file F] "
                         "[--label-d0-file F] [--label-d1-file F] [--function] [--single-font] [--double-font] "
                         "[--clear-account] [--units] [--max-passes N] [--yes|--no]\n";

// Takes "OPTION VALUE" (or "OPTION=VALUE") out of arguments; false when the option has no value.
bool takeValue(QStringList& arguments, const char* option, QString& value)
{
    bool present = false;
    return takeOptionValue(arguments, QLatin1String(option), value, present);
}

// Runs the broadcast, printing every progress text on out as it is shown.
bool runBroadcast(std::shared_ptr<BroadcastWorkflow> workflow, ConsoleInteraction::Answer answer, QTextStream& out, QTextStream& err)
{
    TextStatusSink status;
    ProgressModel progress;
    ConsoleInteraction interaction(err, answer);
    QObject::connect(&progress, &ProgressModel::statusChanged, &progress, [&out](bool isError, const QString& text) {
        out << (isError ? "error: " : "") << text << '\n';
        out.flush();
    });
    return ConsoleRun::runToEnd(std::move(workflow), status, progress, interaction);
}

} // namespace

int BroadcastCommand::execute(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList rest = arguments;
    ConsoleInteraction::Answer answer;
    if (!ConsoleInteraction::takeAnswerOption(rest, answer)) {
        err << "tessra-cli broadcast: give --yes or --no, not both\n" << Usage;
        return 2;
    }
    QString listFile;
    QString scaleType;
    QString maxPasses;
    QString files[3];
    if (!takeValue(rest, "--list", listFile) || !takeValue(rest, "--scale-type", scaleType) || !takeValue(rest, "--plu-file", files[0])
        || !takeValue(rest, "--label-d0-file", files[1]) || !takeValue(rest, "--label-d1-file", files[2]) || !takeValue(rest, "--max-passes", maxPasses)) {
        err << Usage;
        return 2;
    }
    BroadcastChoice flags;
    const std::pair<const char*, bool*> options[] = {
        { "--function", &flags.functionSet }, { "--single-font", &flags.singleFont }, { "--double-font", &flags.doubleFont },
        { "--clear-account", &flags.clearAccount }, { "--units", &flags.units },
    };
    for (const auto& [option, value] : options)
        *value = rest.removeAll(QLatin1String(option)) > 0;
    if (!rest.isEmpty() || listFile.isEmpty() || (scaleType != QLatin1String("1024") && scaleType != QLatin1String("5120"))) {
        err << Usage;
        return 2;
    }
    bool passesOk = true;
    const int passes = maxPasses.isEmpty() ? 0 : maxPasses.toInt(&passesOk);
    if (!passesOk || passes < 0) {
        err << "tessra-cli broadcast: --max-passes: \"" << maxPasses << "\" is not a number of passes\n" << Usage;
        return 2;
    }
    for (const QString& file : files) {
        if (!file.isEmpty() && !QFileInfo(file).isFile()) {
            err << "tessra-cli broadcast: " << QDir::toNativeSeparators(file) << ": no such file\n";
            return 2;
        }
    }

    const std::optional<ScaleListSnapshot> list = ConsoleRun::openScaleList(QStringLiteral("broadcast"), listFile, "taken", err);
    if (!list)
        return 2;

    BroadcastChoice choice = BroadcastChoice::withFilesOfFirstSelectedRow(*list);
    if (!files[0].isEmpty())
        choice.pluFile = QFileInfo(files[0]).absoluteFilePath();
    choice.plu = !choice.pluFile.isEmpty();
    choice.labelD0File = files[1].isEmpty() ? QString() : QFileInfo(files[1]).absoluteFilePath();
    choice.labelD1File = files[2].isEmpty() ? QString() : QFileInfo(files[2]).absoluteFilePath();
    choice.labelD0 = !choice.labelD0File.isEmpty();
    choice.labelD1 = !choice.labelD1File.isEmpty();
    choice.functionSet = flags.functionSet;
    choice.singleFont = flags.singleFont;
    choice.doubleFont = flags.doubleFont;
    choice.clearAccount = flags.clearAccount;
    choice.units = flags.units;
    choice.scaleType = scaleType == QLatin1String("1024") ? BroadcastChoice::ScaleType::Plu1024 : BroadcastChoice::ScaleType::Plu5120;

    auto workflow = std::make_shared<BroadcastWorkflow>(*list, choice, ImageSettings::fromProcess());
    workflow->setMaxPasses(passes);
    const bool ok = runBroadcast(workflow, answer, out, err);
    err << "broadcast passes: " << workflow->passes() << '\n';
    return ok ? 0 : 1;
}
