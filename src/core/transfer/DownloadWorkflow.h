#pragma once

#include "DownloadChoice.h"
#include "FactoryTransfer.h"

#include "images/ImageSet.h"
#include "images/ImageSettings.h"

#include "workflow/ScaleWorkflow.h"

#include <QString>

#include <optional>


// "Download data": every selected row's scale is connected, its capabilities and firmware number
// are read, the chosen images are built for that scale from its own files, the PLU and message
// areas are cleared when PLU data goes out, every image is sent block by block and the scale is
// disconnected. The run closes with the download time and two lines of "*" and is saved to the
// day's log.
//
// The images go from memory: the images every scale shares (fonts, the LFZK library, the
// clear-account command, the input method) are made once before the first scale is contacted,
// and each scale's own images (labels, PLU data, function set, weight units) are built for it
// and kept by the scale's steps alone, so a scale never receives an image built for another one.
// The image files are written as well, for people and tools to look at, while the scales are
// sent to; the run ends when they are written, with a line for each that could not be. No scale
// is sent what a file holds unless the file is an input (IM.BIN, a kept or fixed font). A PLU or label file that
// cannot be built marks the scale "E" with the file and the reason before its memory is cleared. With PLU data chosen, a scale whose row names no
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
    // Builds this scale's PLU images into images and adds their indexes to mask; false (with the
    // line added) when the PLU file is missing or cannot be built.
    bool preparePlu(SessionContext& session, const ScaleVisit& visit, ImageSet& images, quint32& mask);
    // Builds Hotkey.hex for the scale from the row's hotkey file or, when no row at or above names
    // one, from the key file made from a PLU text file, into images; a hotkey file named but
    // missing adds its line and sends no hotkeys. False (with the line naming the file) when a
    // key file cannot be read or holds a PLU number no key can take.
    bool prepareHotkey(SessionContext& session, const ScaleVisit& visit, const QString& pluFile, ImageSet& images, quint32& mask);
    // Builds the image of label slot 6 (D0) or 7 (D1) from the row's label file into images and
    // adds its index to mask; a row without the file adds nothing. False (with the line naming
    // the file) when the label cannot be built.
    bool prepareLabel(SessionContext& session, const ScaleVisit& visit, int slot, ImageSet& images, quint32& mask);
    // Builds Logo.hex from the chosen picture for this scale into images: rows (mode 1) for a No
    // Limit scale, column bands (mode 0) for a scale of message class 3. False (with the line
    // naming the picture or saying the scale takes no logo) otherwise, before anything is sent.
    bool prepareLogo(SessionContext& session, ImageSet& images, quint32& mask);
    // The fonts every scale of the run shares (other-font pack, single- and double-byte fonts)
    // into images; false, with the line naming the file, when one could not be made.
    bool prepareFonts(WorkflowContext& context, ImageSet& images);
    bool clearTables(SessionContext& session);
    // Waits until the image files are written (they are written while the scales are sent to)
    // and adds a line for each that could not be.
    void reportImageFiles(WorkflowContext& context);

    DownloadChoice FChoice;
    ImageSettings FSettings;
    // Made by BeforeRun and only read while the scales are visited.
    quint32 FGlobalMask = 0;
    std::optional<FactoryTransfer> FFactory;
    // [Function] "isShowCusHotKeyFun" as the run started: the hotkeys take the functions of the
    // sales database.
    bool FHotkeyFunctions = false;
    // The images every scale of the run shares; made by BeforeRun and only read by the sessions.
    SharedImageSet FRunImages;
};
