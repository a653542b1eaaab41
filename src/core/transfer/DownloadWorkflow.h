#pragma once

#include "DownloadChoice.h"

#include "images/ImageSettings.h"
#include "workflow/ScaleWorkflow.h"

#include <QString>

#include <mutex>

// "Download data": every selected row's scale is connected, its capabilities and firmware number
// are read, the chosen images are built for that scale from its own files, the PLU and message
// areas are cleared when PLU data goes out, every image is sent block by block and the scale is
// disconnected. The run closes with the download time and two lines of "*" and is saved to the
// day's log.
//
// A scale never receives an image built for another one: the PLU pass's images (PLU.USR,
// MES.USR, MAPPED.USR, USER.FNT, USER.IDX) and the label images are sent only when this scale's
// pass wrote them, and a PLU or label file that cannot be built marks the scale "E" with the file
// and the reason before its memory is cleared. With PLU data chosen, a scale whose row names no
// PLU file, or names one that is not there, ends "E" with "sNoAssignPLUFile" and the path before
// anything is cleared: it would otherwise keep its old PLUs while the run says "OK!". Images with
// nothing to send (an empty user font when every character is in the LFZK library) are not
// announced. The fonts every scale shares are made once, before
// the first scale is contacted; a font that cannot be made ends the run there.
class DownloadWorkflow : public ScaleWorkflow
{
public:
    static constexpr int SeparatorLength = 48;
    static constexpr int ClosingRuleLength = 54;
    static constexpr int ClearIntervalFactor = 30;
    static constexpr int RetryCount = 10;

    DownloadWorkflow(ScaleListSnapshot list, DownloadChoice choice, ImageSettings settings);

    QString name() const override { return QStringLiteral("download"); }

    // The row's file of column (Label-D0, Label-D1 or PLU): the nearest row at or above it that
    // names a Label-D0, Label-D1 or PLU file gives all three. Relative names are taken in
    // workDirectory. Empty when no row names one, or the row that does leaves this one empty.
    QString rowFileOf(int row, int column, const QString& workDirectory) const;
    // The row's PLU file by rowFileOf; with per-scale files the scale's own file in the program
    // directory.
    QString pluFileOf(int row, const QString& workDirectory) const;

protected:
    bool BeforeRun(WorkflowContext& context) override;
    // Ten tries per block: a download moves thousands of blocks, and one lost for good fails the scale.
    void PrepareLink(TPBusComm& link) override;
    StepResult ScaleSteps(SessionContext& session, const ScaleVisit& visit) override;
    void AfterRun(WorkflowContext& context, const RunSummary& summary) override;
    int LfzkTableSize(SessionContext& session) const override;
    // Waits for another program's run in the same program folder to end.
    bool waitsWhenBusy() const override { return true; }

private:
    // Builds this scale's PLU images and adds their indexes to mask; false (with the line added)
    // when the PLU file is missing or cannot be built.
    bool preparePlu(SessionContext& session, const ScaleVisit& visit, quint32& mask);
    // Builds LABELD0.USR (slot 6) or LABELD1.USR (slot 7) from the row's label file and adds its
    // index to mask; a row without the file adds nothing, so an image left by another scale stays
    // unsent. False (with the line naming the file) when the label cannot be built.
    bool prepareLabel(SessionContext& session, const ScaleVisit& visit, int slot, quint32& mask);
    // The images every scale of the run shares (other-font pack, single- and double-byte
    // fonts); false, with the line naming the file, when one could not be made.
    bool prepareFonts(WorkflowContext& context);
    bool clearTables(SessionContext& session);
    StepResult buildAndSend(SessionContext& session, const ScaleVisit& visit);

    DownloadChoice FChoice;
    ImageSettings FSettings;
    quint32 FGlobalMask = 0;
    // The images are files of fixed names in the program folder, shared by every session: one
    // scale's images are built and sent before the next scale's are built.
    std::mutex FImageFiles;
};
