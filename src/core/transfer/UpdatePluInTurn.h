#pragma once

#include "ExchangeHooks.h"
#include "UpdatePreparation.h"

#include "images/ImageSettings.h"
#include "workflow/ScaleWorkflow.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <mutex>

// "Update PLU in turn", which the combined "Update PLU && upload account" command runs after its
// account upload: every selected scale gets the PLU update of the nearest filled update-file cell
// of the grid at or above its row (never a machine's own file, no message update, no program of
// the shop before it), fetched from the FTP server first when fetching is on, tried once more
// after a failure. An update file that reached a scale goes on the success list, one that failed
// for a scale after its retry (or once while a stop was requested, which ends the walk) on the
// failure list; a scale that could not be connected or read adds to neither. After the last scale
// every file on the success list and not on the failure list is deleted from the work directory,
// so a file stays until every scale that names it took it. The caller writes the closing lines.
class UpdatePluInTurn : public ScaleWorkflow
{
public:
    UpdatePluInTurn(ScaleListSnapshot list, ImageSettings settings, std::shared_ptr<ExchangeHooks> exchange = {});

    QString name() const override { return QStringLiteral("update-plu-in-turn"); }
    bool waitsWhenBusy() const override { return true; }

    // After the run: false when the port could not be opened or a stop was requested.
    bool completed() const;
    QStringList succeeded() const { return FSucceeded; }
    QStringList failed() const { return FFailed; }
    // The files deleted after the run.
    QStringList deleted() const { return FDeleted; }

protected:
    bool BeforeRun(WorkflowContext& context) override;
    StepResult ScaleSteps(SessionContext& session, const ScaleVisit& visit) override;
    void AfterRun(WorkflowContext& context, const RunSummary& summary) override;

private:
    QString updateFileOf(int row, const QString& workDirectory) const;
    void note(QStringList& list, const QString& file);

    ImageSettings FSettings;
    std::shared_ptr<ExchangeHooks> FExchange;
    QHash<QString, PreparedUpdate> FUpdates;
    std::mutex FListMutex;
    QStringList FSucceeded;
    QStringList FFailed;
    QStringList FDeleted;
};
