#include "ConsoleRun.h"

#include "StatusPrinter.h"

#include "app/StopSignal.h"
#include "config/CodePage.h"
#include "config/SystemSettings.h"
#include "scalelist/ScaleListDocument.h"
#include "scalelist/ScaleListModel.h"
#include "scalelist/TMachineList.h"
#include "status/ProgressModel.h"
#include "status/TextStatusSink.h"
#include "workflow/Workflow.h"
#include "workflow/WorkflowRunner.h"

#include <QEventLoop>
#include <QFileInfo>

namespace ConsoleRun {

std::optional<ScaleListSnapshot> openScaleList(const QString& command, const QString& file, const char* leftOutVerb,
                                               QTextStream& err)
{
    const SystemSettings& settings = systemSettings();
    ScaleListModel model;
    TMachineList machines;
    machines.setProgramDirectory(settings.ProgramFolder);
    ScaleListDocument document(model, machines, settings.SettingsFile);
    if (!document.Open(QFileInfo(file).absoluteFilePath())) {
        err << "tessra-cli " << command << ": " << document.lastError().text() << '\n';
        return std::nullopt;
    }
    if (machines.moreLinesLeftOut())
        err << "tessra-cli " << command << ": only the first 98 scales of " << file << " are " << leftOutVerb << '\n';
    return document.snapshot();
}

bool runToEnd(std::shared_ptr<Workflow> workflow, StatusSink& status, ProgressSink& progress, Interaction& interaction)
{
    bool ok = false;
    WorkflowRunner runner(status, progress, interaction);
    StopSignal stopOnSignal([&runner] { runner.requestStop(); });
    QEventLoop loop;
    QObject::connect(&runner, &WorkflowRunner::finished, &loop, [&](const QString&, bool done) {
        ok = done;
        loop.quit();
    });
    if (!runner.start(std::move(workflow)))
        return false;
    loop.exec();
    return ok;
}

bool run(std::shared_ptr<Workflow> workflow, ConsoleInteraction::Answer answer, TextStatusSink& status, QTextStream& out,
         QTextStream& err)
{
    ProgressModel progress;
    ConsoleInteraction interaction(err, answer);
    StatusPrinter printer(status, out);
    const bool ok = runToEnd(std::move(workflow), status, progress, interaction);
    printer.finish();
    return ok;
}

int printRowMarks(const ScaleListSnapshot& list, const TextStatusSink& status,
                  const std::function<bool(const ScaleRow&)>& take, QTextStream& err)
{
    int taken = 0;
    for (int row = 1; row <= ScaleListLayout::RowCount; ++row) {
        if (!take(list.row(row)))
            continue;
        ++taken;
        const QChar mark = status.rowState(row);
        err << "row " << row << " (" << CodePage::toText(list.row(row).address()) << "): " << (mark.isNull() ? QChar(u'-') : mark)
            << '\n';
    }
    return taken;
}

} // namespace ConsoleRun
