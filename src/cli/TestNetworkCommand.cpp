#include "TestNetworkCommand.h"

#include "ConsoleInteraction.h"
#include "StatusPrinter.h"

#include "config/CodePage.h"
#include "config/SystemSettings.h"
#include "config/WorkDirectory.h"
#include "scalelist/ScaleListDocument.h"
#include "scalelist/ScaleListModel.h"
#include "scalelist/TMachineList.h"
#include "status/ProgressModel.h"
#include "status/TextStatusSink.h"
#include "workflow/NetworkTestWorkflow.h"
#include "workflow/WorkflowRunner.h"

#include <QEventLoop>
#include <QFileInfo>

#include <memory>

namespace {

constexpr char Usage[] = "usage: tessra-cli [--home DIR] test-network --list FILE.L32 [--yes|--no]\n";

} // namespace

int TestNetworkCommand::execute(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList rest = arguments;
    ConsoleInteraction::Answer answer;
    if (!ConsoleInteraction::takeAnswerOption(rest, answer)) {
        err << "tessra-cli test-network: give --yes or --no, not both\n" << Usage;
        return 2;
    }
    if (rest.size() != 2 || rest.first() != QLatin1String("--list")) {
        err << Usage;
        return 2;
    }

    const SystemSettings& settings = systemSettings();
    ScaleListModel model;
    TMachineList machines;
    machines.setProgramDirectory(settings.ProgramFolder);
    ScaleListDocument document(model, machines, settings.SettingsFile);
    if (!document.Open(QFileInfo(rest.at(1)).absoluteFilePath())) {
        err << "tessra-cli test-network: " << document.lastError().text() << '\n';
        return 2;
    }
    if (machines.moreLinesLeftOut())
        err << "tessra-cli test-network: only the first 98 scales of " << rest.at(1) << " are tested\n";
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
        runner.start(std::make_shared<NetworkTestWorkflow>(list, WorkDirectory::current()));
        loop.exec();
    }
    printer.finish();

    int tested = 0;
    for (int row = 1; row <= ScaleListLayout::RowCount; ++row) {
        if (!list.row(row).hasAddress())
            continue;
        ++tested;
        const QChar mark = status.rowState(row);
        err << "row " << row << " (" << CodePage::toText(list.row(row).address()) << "): " << (mark.isNull() ? QChar(u'-') : mark)
            << '\n';
    }
    if (tested == 0) {
        err << "tessra-cli test-network: " << rest.at(1) << " holds no scale address\n";
        return 1;
    }
    return ok ? 0 : 1;
}
