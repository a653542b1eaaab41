/*
 * Implements the run frame that the PLU transfer workflows share. The constructor turns the run
 * options into scale-loop options. BeforeRun resets the per-run state, attaches the exchange
 * hooks, runs the shop's program and connects FTP, then hands over to the subclass's PrepareRun.
 * While scales run, reached and ScaleFinished fill in the machine's task result under
 * FReachedMutex. AfterRun writes the footer and day log, disconnects FTP unless the run was
 * declined, and tells the notice.
 */
#include "PluRunWorkflow.h"

#include "config/LanguageTable.h"
#include "scalelist/DoneDirectory.h"
#include "scalelist/TFerrumMachine.h"
#include "workflow/WorkflowContext.h"

#include <QDir>
#include <QFileInfo>

namespace {

ScaleLoopOptions pluRunOptions(const QByteArray& machineAddress, const QByteArray& footerKey)
{
    ScaleLoopOptions options;
    options.rows = ScaleLoopOptions::Rows::Selected;
    options.onlyAddress = machineAddress;
    options.readCapabilities = true;
    options.startTimeLines = true;
    options.separatorLength = PluRunWorkflow::SeparatorLength;
    options.footerKey = footerKey;
    // The warning is for ordinary runs only; a machine's task is limited to its own row.
    options.warnWhenNothingTaken = machineAddress.isEmpty();
    return options;
}

} // namespace

PluRunWorkflow::PluRunWorkflow(ScaleListSnapshot list, ImageSettings settings, PluRunOptions options, QByteArray footerKey,
                               ExchangeHooks::Program program, bool notifies)
    : ScaleWorkflow(std::move(list), pluRunOptions(options.machineAddress, footerKey))
    , FSettings(std::move(settings))
    , FOptions(std::move(options))
    , FProgram(program)
    , FNotifies(notifies)
{
    // A null exchange from the caller is replaced with plain ExchangeHooks, so exchange() has an
    // object to dereference.
    if (!FOptions.exchange)
        FOptions.exchange = std::make_shared<ExchangeHooks>();
}

QString PluRunWorkflow::nearestCellFile(int row, int column, const QString& workDirectory) const
{
    return list().nearestFile(row, column, workDirectory);
}

QString PluRunWorkflow::rowFile(int row, int column, const char* machinePrefix, const QString& workDirectory) const
{
    // With per-scale files the column is ignored, and the file name comes from the prefix and the
    // row's address.
    if (list().PerScaleFiles)
        return TFerrumMachine::perScaleFileName(list().ProgramDirectory, machinePrefix, list().row(row).address());
    return nearestCellFile(row, column, workDirectory);
}

bool PluRunWorkflow::withRetry(SessionContext& session, const std::function<bool()>& step)
{
    // At most two attempts are made, and the second is skipped when a stop was requested after the
    // first.
    if (step())
        return true;
    if (session.stopRequested())
        return false;
    session.status.AddLine(GetLangText("sRetry") + QStringLiteral("..."));
    return step();
}

void PluRunWorkflow::moveToDoneDirectory(SessionContext& session, const QString& path) const
{
    // Only machine runs move files, and an empty path means nothing was sent.
    if (!forMachine() || path.isEmpty())
        return;
    const QFileInfo file(path);
    ScaleListError error;
    if (!DoneDirectory::moveFile(file.absolutePath(), file.fileName(), session.programDirectory, &error))
        session.status.AddLine(error.text());
}

void PluRunWorkflow::endBeforeRows()
{
    // FDeclined is set first so that AfterRun skips both the FTP disconnect and the notice.
    FDeclined = true;
    declineRows();
}

void PluRunWorkflow::reached(int row)
{
    std::lock_guard<std::mutex> lock(FReachedMutex);
    FReached.insert(row, true);
}

bool PluRunWorkflow::BeforeRun(WorkflowContext& context)
{
    FDeclined = false;
    FInputProblems = false;
    // These are reset on each run, so a workflow object that runs again starts without the last
    // run's result.
    FTaskResult = TFerrumTask::ResultNotRun;
    {
        std::lock_guard<std::mutex> lock(FReachedMutex);
        FReached.clear();
    }
    exchange().attach(context);
    // A declined transfer still returns true: the run goes on with no rows, and AfterRun writes
    // the closing lines.
    if (!exchange().RunExternalProgram(FProgram)) {
        endBeforeRows();
        return true;
    }
    exchange().FtpConnect();
    return PrepareRun(context);
}

bool PluRunWorkflow::PrepareRun(WorkflowContext&)
{
    return true;
}

void PluRunWorkflow::ScaleFinished(WorkflowContext&, const ScaleVisit& visit, StatusSink::RowState state)
{
    if (!forMachine())
        return;
    std::lock_guard<std::mutex> lock(FReachedMutex);
    // Done gives 0; otherwise a reached row gives -1 and an unreached one -2. For example, a scale
    // that could not be connected never called reached, so its result is -2.
    if (state == StatusSink::RowState::Done)
        FTaskResult = 0;
    else
        FTaskResult = FReached.value(visit.Row) ? -1 : -2;
}

void PluRunWorkflow::AfterRun(WorkflowContext& context, const RunSummary&)
{
    context.status.AddRunFooter(GetLangText(options().footerKey));
    // When the program declined the run, FTP was never connected.
    if (!FDeclined)
        exchange().FtpDisconnect();
    context.status.WriteDayLog();
    // Input problems fail the run even when every scale ended Done.
    if (FInputProblems)
        closingFailed();
    // The notice is told only for workflows built with notifies, on a run that was not declined,
    // and when a notice was given.
    if (FNotifies && !FDeclined && FOptions.notice)
        FOptions.notice->announce();
}
