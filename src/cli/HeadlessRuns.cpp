/*
 * Runs the headless service's workflows on one WorkflowRunner and turns their status into short
 * log lines. startStatusRun holds the service clock and records the running workflow. scaleEnded
 * and runFinished then decide, through FRoutine and FStartTold, whether a start line, scale lines
 * and an end line are written. runFinished releases the clock. stop sets FStopping so no further
 * run starts, and emits idle either at once or when the running job finishes.
 */
#include "HeadlessRuns.h"

#include "ServiceClock.h"
#include "ServiceLog.h"

#include "app/LangFormat.h"
#include "workflow/ScaleListRun.h"
#include "workflow/WorkflowRunner.h"

namespace {

// Only a ScaleListRun gets counts; other workflows get the plain word. Rows are counted as Done
// (O), Error (E) or any other state (S), so rows Done, Error and Skipped give "done (O 1, E 1, S
// 1)".
QString outcomeOf(const Workflow& workflow, bool ok)
{
    QString text = ok ? QStringLiteral("done") : QStringLiteral("failed");
    const auto* scales = dynamic_cast<const ScaleListRun*>(&workflow);
    if (!scales)
        return text;
    int counts[3] = {};
    for (const auto& result : scales->summary().Results)
        ++counts[result.second == StatusSink::RowState::Done ? 0 : result.second == StatusSink::RowState::Error ? 1 : 2];
    text += QStringLiteral(" (O %1, E %2, S %3)").arg(counts[0]).arg(counts[1]).arg(counts[2]);
    if (scales->summary().Stopped)
        text += QStringLiteral(", stopped");
    return text;
}

} // namespace

HeadlessRuns::HeadlessRuns(ServiceClock& clock, ServiceLog& log, Interaction& interaction, std::function<QString(int row)> address)
    : FClock(clock)
    , FLog(log)
    , FAddress(std::move(address))
{
    // Both clock lambdas capture the ServiceClock by reference, so the clock must outlive this
    // object.
    FStatus.setClock([&clock] { return clock.now(); });
    FRunner = std::make_unique<WorkflowRunner>(FStatus, FProgress, interaction);
    FRunner->setClock([&clock] { return clock.now(); });
    connect(FRunner.get(), &WorkflowRunner::finished, this, &HeadlessRuns::runFinished);
    connect(FRunner.get(), &WorkflowRunner::waitingForOtherRun, this,
            [this](const QString& holder) { FLog.record(LangFormat("sWaitingForOtherRun", { holder })); });
    // The sink emits on the sessions' threads: queued, in order.
    connect(&FStatus, &TextStatusSink::scaleEnded, this, [this](int row, QChar state, const QStringList&) { scaleEnded(row, state); },
            Qt::QueuedConnection);
}

HeadlessRuns::~HeadlessRuns()
{
    // Destroys the runner first, before FRunning and the other members, while everything it was
    // given still exists.
    FRunner.reset();
}

bool HeadlessRuns::startStatusRun(std::shared_ptr<Workflow> workflow)
{
    if (FStopping || !workflow)
        return false;
    // The clock is held before the start, and released again when the start is refused, so each
    // hold is paired with exactly one release.
    FClock.hold();
    if (!FRunner->start(workflow)) {
        FClock.release();
        return false;
    }
    FRunning = std::move(workflow);
    // For a quiet run the start line is held back until a scale fails or the run fails.
    FRoutine = FRunning->quietWhenBusy();
    FStartTold = false;
    if (!FRoutine)
        tellStart();
    return true;
}

void HeadlessRuns::tellStart()
{
    if (FStartTold || !FRunning)
        return;
    FStartTold = true;
    FLog.tell(QStringLiteral("job started: ") + FRunning->name());
}

void HeadlessRuns::scaleEnded(int row, QChar state)
{
    const bool done = state == QLatin1Char('O');
    // A routine run skips scales that ended "O". The first other mark prints the deferred start
    // line before its own line.
    if (FRoutine && done)
        return;
    tellStart();
    const QString text = QStringLiteral("  row %1 (%2): %3").arg(row).arg(FAddress(row), state);
    done ? FLog.tell(text) : FLog.warn(text);
}

void HeadlessRuns::runFinished(const QString& name, bool ok)
{
    FClock.release();
    // A job that is told ends after its start, also when no scale's line came before its end.
    if (FRunning && (!ok || FStartTold || !FRoutine))
        tellStart();
    // FRunning is cleared before logging, so a later tellStart does nothing until the next run
    // starts.
    const std::shared_ptr<Workflow> ended = std::exchange(FRunning, nullptr);
    if (ended && FStartTold) {
        const QString text = QStringLiteral("job ended: %1: %2").arg(name, outcomeOf(*ended, ok));
        ok ? FLog.tell(text) : FLog.warn(text);
    }
    // While stopping, idle follows the end of the run that was in progress.
    if (FStopping)
        emit idle();
}

void HeadlessRuns::stop()
{
    FStopping = true;
    // With no run working, idle is emitted at once. Otherwise a stop is requested and idle comes
    // from runFinished.
    if (!FRunner->isBusy()) {
        emit idle();
        return;
    }
    FRunner->requestStop();
}
