#include "DownloadCommand.h"

#include "ConsoleInteraction.h"
#include "StatusPrinter.h"

#include "config/CodePage.h"
#include "config/SystemSettings.h"
#include "images/ImageSettings.h"
#include "scalelist/ScaleListDocument.h"
#include "scalelist/ScaleListModel.h"
#include "scalelist/TMachineList.h"
#include "status/ProgressModel.h"
#include "status/TextStatusSink.h"
#include "transfer/DownloadChoice.h"
#include "transfer/DownloadWorkflow.h"
#include "workflow/WorkflowRunner.h"

#include <QEventLoop>
#include <QFileInfo>

#include <memory>
#include <utility>

namespace {

constexpr char Usage[] = "usage: tessra-cli [--home DIR] download --list FILE.L32 [--plu] [--label-d0] [--label-d1] [--function] "
                         "[--single-font] [--double-font] [--clear-account] [--units] [--input-method] [--yes|--no]\n";

// Takes the image options out of arguments; any option given replaces the remembered choice.
void takeChoice(QStringList& arguments, DownloadChoice& choice)
{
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
    DownloadChoice choice = DownloadChoice::load(*settings.SettingsFile);
    takeChoice(rest, choice);
    if (rest.size() != 2 || rest.first() != QLatin1String("--list")) {
        err << Usage;
        return 2;
    }

    ScaleListModel model;
    TMachineList machines;
    machines.setProgramDirectory(settings.ProgramFolder);
    ScaleListDocument document(model, machines, settings.SettingsFile);
    if (!document.Open(QFileInfo(rest.at(1)).absoluteFilePath())) {
        err << "tessra-cli download: " << document.lastError().text() << '\n';
        return 2;
    }
    if (machines.moreLinesLeftOut())
        err << "tessra-cli download: only the first 98 scales of " << rest.at(1) << " are taken\n";
    const ScaleListSnapshot list = document.snapshot();

    TextStatusSink status;
    ProgressModel progress;
    ConsoleInteraction interaction(err, answer);
    StatusPrinter printer(status, out);
    bool ok = false;
    {
        WorkflowRunner runner(status, progress, interaction);
        QEventLoop loop;
        QObject::connect(&runner, &WorkflowRunner::finished, &loop, [&](const QString&, bool done) {
            ok = done;
            loop.quit();
        });
        runner.start(std::make_shared<DownloadWorkflow>(list, choice, ImageSettings::fromProcess()));
        loop.exec();
    }
    printer.finish();

    for (int row = 1; row <= ScaleListLayout::RowCount; ++row) {
        if (!list.row(row).selected() || !list.row(row).hasAddress())
            continue;
        const QChar mark = status.rowState(row);
        err << "row " << row << " (" << CodePage::toText(list.row(row).address()) << "): " << (mark.isNull() ? QChar(u'-') : mark)
            << '\n';
    }
    return ok ? 0 : 1;
}
