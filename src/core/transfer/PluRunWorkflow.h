#pragma once

#include "ExchangeHooks.h"
#include "UpdateNotice.h"

#include "exchange/ShopExchangeHooks.h"
#include "images/ImageSet.h"
#include "images/ImageSettings.h"
#include "scalelist/TFerrumTask.h"
#include "workflow/ScaleWorkflow.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

// What a PLU transfer run is given besides the scale list.
struct PluRunOptions {
    // A run of one machine's task: only the row with this address is visited, the task's result
    // is kept (taskResult) and the machine's file moves to the done directory after success.
    QByteArray machineAddress;
    // The shop's programs and FTP server as the run's settings ask for them.
    std::shared_ptr<ExchangeHooks> exchange = std::make_shared<ShopExchangeHooks>();
    // Told after "Update PLU" and "Update price" runs; null: nobody is told.
    std::shared_ptr<UpdateNotice> notice;
};

// The frame that "Download PLU", "Update PLU" and "Update price" share on the scale loop: the
// shop's program before the transfer (which may decline it: then no scale is visited and only the
// closing lines are written), the FTP connection around the run, the retry of a scale's step,
// the files taken from the nearest filled cell at or above a row (or the machine's own file with
// per-scale files), the result of a machine's task, and the closing lines with the day's log.
class PluRunWorkflow : public ScaleWorkflow
{
public:
    static constexpr int SeparatorLength = 58;

    // The result of the machine's task after a run restricted to one machine: 0 done, -1 failed,
    // -2 no connection (the scale could not be connected or its capabilities not read);
    // TFerrumTask::ResultNotRun when the row was not reached.
    qint32 taskResult() const { return FTaskResult; }
    bool forMachine() const { return !FOptions.machineAddress.isEmpty(); }

    // The file of a scale list column for the row: the nearest non-empty cell of that column at
    // or above the row, relative names in workDirectory; empty when there is none.
    QString nearestCellFile(int row, int column, const QString& workDirectory) const;

protected:
    PluRunWorkflow(ScaleListSnapshot list, ImageSettings settings, PluRunOptions options, QByteArray footerKey,
                   ExchangeHooks::Program program, bool notifies);

    // The file of the row with per-scale files on: the machine's file of that prefix ("DPLU",
    // "UPLU", "HK"); otherwise nearestCellFile.
    QString rowFile(int row, int column, const char* machinePrefix, const QString& workDirectory) const;

    // Runs step; after a failure, unless a stop was requested, adds "sRetry..." and runs it once more.
    static bool withRetry(SessionContext& session, const std::function<bool()>& step);

    // Moves a file the machine's task has sent into the done directory (after its success), with
    // a line saying why when it cannot.
    void moveToDoneDirectory(SessionContext& session, const QString& path) const;

    // Called from PrepareRun: the run visits no scale, writes its closing lines and tells nobody.
    void endBeforeRows();

    // An input of the run was not used whole (lines of an update file that name no PLU, a main
    // file that could not be merged into): the scales still get what could be used, and the run
    // ends as failed although every scale ended "O".
    void inputProblems() { FInputProblems = true; }

    // The row was connected and its capabilities read: a failure after this is the task's -1.
    void reached(int row);

    bool BeforeRun(WorkflowContext& context) override;
    void ScaleFinished(WorkflowContext& context, const ScaleVisit& visit, StatusSink::RowState state) override;
    void AfterRun(WorkflowContext& context, const RunSummary& summary) override;

    // The run's own preparation after the shop's program allowed the transfer and the FTP
    // connection was made; false ends the run as BeforeRun does.
    virtual bool PrepareRun(WorkflowContext& context);

    const ImageSettings& imageSettings() const { return FSettings; }
    ExchangeHooks& exchange() const { return *FOptions.exchange; }

    ImageSettings FSettings;

private:
    PluRunOptions FOptions;
    ExchangeHooks::Program FProgram;
    bool FNotifies = false;
    bool FDeclined = false;
    bool FInputProblems = false;
    std::mutex FReachedMutex;
    QHash<int, bool> FReached;
    qint32 FTaskResult = TFerrumTask::ResultNotRun;
};
