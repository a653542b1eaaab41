#pragma once

#include "PluRunWorkflow.h"
#include "UpdatePreparation.h"

#include <QHash>

// "Update price": each selected scale gets the unit prices of its price file (the nearest filled
// update-file cell at or above its row) as price update records; nothing else on the scale
// changes. Before the first scale every price file is read once and its prices are merged into
// its main ".TXP" file (only the unit prices of the PLUs found, new PLUs appended), so no two
// sessions ever write a main file. A main file that cannot be read is reported and left as it is,
// and the prices are still sent. A row whose price file is missing ends the run with a message.
// The scale's step is tried once more after a failure. Other programs are told after the run.
class UpdatePriceWorkflow : public PluRunWorkflow
{
public:
    UpdatePriceWorkflow(ScaleListSnapshot list, ImageSettings settings, PluRunOptions options = {});

    QString name() const override { return QStringLiteral("update-price"); }
    bool waitsWhenBusy() const override { return true; }

    QString priceFileOf(int row, const QString& workDirectory) const;

protected:
    bool PrepareRun(WorkflowContext& context) override;
    StepResult ScaleSteps(SessionContext& session, const ScaleVisit& visit) override;

private:
    bool updatePrices(SessionContext& session, const PreparedUpdate& update);

    QHash<QString, PreparedUpdate> FUpdates;
};
