#pragma once

#include "DownloadChoice.h"

#include "images/ImageSettings.h"
#include "workflow/ScaleWorkflow.h"

#include <QString>

// "Download data": every selected row's scale is connected, its capabilities and firmware number
// are read, the chosen images are built for that scale from its own files, the PLU and message
// areas are cleared when PLU data goes out, every image is sent block by block and the scale is
// disconnected. The run closes with the download time and two lines of "*" and is saved to the
// day's log.
//
// A scale never receives an image built for another one: the PLU pass's images (PLU.USR,
// MES.USR, MAPPED.USR, USER.FNT, USER.IDX) are sent only when this scale's pass wrote them, and
// a PLU file that cannot be built marks the scale "E" with the file and the reason before its
// memory is cleared.
class DownloadWorkflow : public ScaleWorkflow
{
public:
    static constexpr int SeparatorLength = 48;
    static constexpr int ClosingRuleLength = 54;
    static constexpr int ClearIntervalFactor = 30;
    static constexpr int RetryCount = 10;

    DownloadWorkflow(ScaleListSnapshot list, DownloadChoice choice, ImageSettings settings);

    QString name() const override { return QStringLiteral("download"); }

    // The row's PLU file: the nearest row at or above it that names a Label-D0, Label-D1 or PLU
    // file gives all three; with per-scale files the scale's own file in the program directory.
    // Relative names are taken in workDirectory. Empty when no row names one.
    QString pluFileOf(int row, const QString& workDirectory) const;

protected:
    bool BeforeRun(WorkflowContext& context) override;
    // Ten tries per block: a download moves thousands of blocks, and one lost for good fails the scale.
    void PrepareLink(WorkflowContext& context) override;
    StepResult ScaleSteps(WorkflowContext& context, const ScaleVisit& visit) override;
    void AfterRun(WorkflowContext& context, const RunSummary& summary) override;
    int LfzkTableSize(WorkflowContext& context) const override;

private:
    // Builds this scale's PLU images and adds their indexes to mask; false (with the line added)
    // when the PLU file cannot be built.
    bool preparePlu(WorkflowContext& context, const ScaleVisit& visit, quint32& mask);
    bool clearTables(WorkflowContext& context);

    DownloadChoice FChoice;
    ImageSettings FSettings;
    quint32 FGlobalMask = 0;
};
