#pragma once

#include "images/ImageSettings.h"
#include "sales/UploadAccountWorkflow.h"
#include "transfer/UpdatePluInTurn.h"
#include "workflow/ScaleListRun.h"

#include <memory>
#include <optional>

class ExchangeHooks;
class SalesWriter;

// "Update PLU && upload account", started from the Network menu and by the schedule: one run in
// one status text that
//  1. uploads the accounts of the selected scales (UploadAccountWorkflow);
//  2. when that walk completed (the port opened and nobody stopped it), exchanges with the shop
//     server over TCP/IP when [TCPIP] UseTCPIP is set: the server's PLUs go to "NN.TXU" update
//     files, the stored sales go to the server (IPExchangeData);
//  3. then gives every selected scale its PLU update (UpdatePluInTurn).
// It closes with "sLastUpdatePLUAndUploadAccount" and the day's log. A scale counts as done only
// when both its upload and its update ended "O"; the run succeeded only when every scale did
// and the exchange, when it is on, did too.
class UpdatePluAndUploadAccountWorkflow : public ScaleListRun
{
public:
    // writer is the program's one sales writer; it outlives the run. exchange gives the update's
    // FTP fetch (the shop's own by default).
    UpdatePluAndUploadAccountWorkflow(ScaleListSnapshot list, ImageSettings settings, SalesWriter& writer,
                                      std::shared_ptr<ExchangeHooks> exchange = {});

    QString name() const override { return QStringLiteral("update-and-upload"); }
    bool run(WorkflowContext& context) override;

    const ScaleListSnapshot& list() const override { return FUpload.list(); }
    const RunSummary& summary() const override { return FSummary; }
    bool takesRow(const ScaleRow& row) const override { return FUpload.takesRow(row); }

    // Of the last run: the parts' own summaries (the update's only when it ran).
    const RunSummary& uploadSummary() const { return FUpload.summary(); }
    std::optional<RunSummary> updateSummary() const { return FUpdateRan ? std::optional(FUpdate.summary()) : std::nullopt; }

private:
    bool exchange(WorkflowContext& context, StatusLines& status);
    void mergeSummaries(bool exchangeFailed, bool stopped);

    SalesWriter& FWriter;
    UploadAccountWorkflow FUpload;
    UpdatePluInTurn FUpdate;
    bool FUpdateRan = false;
    RunSummary FSummary;
};
