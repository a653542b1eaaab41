#pragma once

#include "PluRunWorkflow.h"
#include "UpdatePreparation.h"

#include <QHash>

// "Update PLU": each selected scale gets the PLUs of its update file (the nearest filled
// update-file cell at or above its row) as update records, placed by PLU number while its other
// PLUs stay; then the message update. The update files are read (converted, merged into their
// main ".TXP" files) once per run before the first scale; lines that name no PLU are reported
// with file, line and value and left out. The scale's step is tried once more after a failure.
// In automatic mode every scale gets "autowri.txm" from the work directory (merged into no main
// file: it holds the changes of the main file itself), and a run without that file visits no
// scale. Under [Language] City "SZECHWAN" the run does nothing. Other
// programs are told after the run. A machine's task moves its update file to the done directory
// after success.
class UpdatePluWorkflow : public PluRunWorkflow
{
public:
    static constexpr char AutomaticFileName[] = "autowri.txm";

    UpdatePluWorkflow(ScaleListSnapshot list, ImageSettings settings, PluRunOptions options = {}, bool automatic = false);

    QString name() const override { return QStringLiteral("update-plu"); }
    bool waitsWhenBusy() const override { return true; }

    QString updateFileOf(int row, const QString& workDirectory) const;

protected:
    bool PrepareRun(WorkflowContext& context) override;
    StepResult ScaleSteps(SessionContext& session, const ScaleVisit& visit) override;
    int LfzkTableSize(SessionContext& session) const override;

private:
    bool FAutomatic = false;
    // Made by PrepareRun, only read while the scales are visited.
    QHash<QString, PreparedUpdate> FUpdates;
};
