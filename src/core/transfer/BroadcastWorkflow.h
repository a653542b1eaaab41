#pragma once

#include "BroadcastChoice.h"

#include "images/ImageSet.h"
#include "images/ImageSettings.h"
#include "images/ImageTarget.h"
#include "link/ScaleCapabilities.h"
#include "link/TPBusComm.h"
#include "scalelist/ScaleRow.h"
#include "workflow/Workflow.h"

#include <QDateTime>
#include <QStringList>

#include <array>

// "Broadcast data": one set of images, built for the chosen scale type, goes to every selected
// scale on the serial line at once. After a warning that the scales stop responding meanwhile,
// the images are built, the scales are listed (at most 56) and each pass connects them all,
// clears the PLU and message areas when PLU data goes out, sends every block without waiting for
// answers, tells the scales to store what they received and asks each listed scale how many
// packets it counted. BROADCST.LOG in the work directory gets every pass's result; the scales that
// received everything leave the list and the next pass goes to the others, at once after the
// first and second pass of every three, else when the operator says so.
//
// Progress and errors go to the progress window; a stop request ends the run after the scales
// are released from the broadcast.
class BroadcastWorkflow : public Workflow
{
public:
    static constexpr int ConnectRepeats = 3;
    static constexpr int DisconnectRepeats = 3;
    // The operator is asked whether to go on after every this many passes.
    static constexpr int PassesPerQuestion = 3;
    // The clear of the extended PLU area takes four times as long as the others.
    static constexpr int ExtendedClearFactor = 4;
    // The images a broadcast can carry: table indexes 0 to LastIndex.
    static constexpr int LastIndex = 14;

    using BroadcastList = std::array<TPBusComm::TBroadcastEntry, TPBusComm::BroadcastListSize>;

    BroadcastWorkflow(ScaleListSnapshot list, BroadcastChoice choice, ImageSettings settings);

    QString name() const override { return QStringLiteral("broadcast"); }
    // True when every listed scale received every packet. A run cut short by a stop request
    // ends with the status "sStoppedByUser".
    bool run(WorkflowContext& context) override;

    // The scale numbers of the selected rows that have an address, in row order, each address
    // read as a serial number; rows beyond the 56th are left out, the other entries are 0.
    static BroadcastList listOf(const ScaleListSnapshot& list);
    // The scale the images are built for: the chosen PLU class, message class 0, an "LB" scale.
    ImageTarget target() const;

    // Ends the run once this many passes are made, without asking whether to go on (an
    // unattended run that answers every question Yes would otherwise never end while a scale
    // keeps missing packets); 0 is no limit.
    void setMaxPasses(int passes) { FMaxPasses = qMax(0, passes); }

    // Of the last run: the passes made and the image-table bits that were sent.
    int passes() const { return FPasses; }
    quint32 mask() const { return FMask; }

private:
    enum class PassEnd { Checked, Ended };

    bool runPasses(WorkflowContext& context);
    // Builds the run's images into FImages and their bits into FMask; false when one cannot be
    // made (the progress window says why).
    bool prepareImages(WorkflowContext& context);
    bool buildImages(WorkflowContext& context, ImageSet& images);
    bool prepareLfzk(WorkflowContext& context, const ImageTarget& target, ImageSet& images);
    PassEnd broadcastPass(WorkflowContext& context, BroadcastList& list, int& sent);
    bool clearTables(WorkflowContext& context);
    bool sendImages(WorkflowContext& context);
    bool flush(WorkflowContext& context);
    void checkResults(WorkflowContext& context, BroadcastList& list);
    void closeBroadcast(WorkflowContext& context);
    bool writeLog(WorkflowContext& context, const BroadcastList& list, int sent, const QDateTime& runStart);
    void showError(WorkflowContext& context, const QString& text);
    ScaleCapabilities scale() const;

    ScaleListSnapshot FList;
    BroadcastChoice FChoice;
    ImageSettings FSettings;
    quint32 FMask = 0;
    // The images of the run, made once before the first pass.
    SharedImageSet FImages;
    int FPasses = 0;
    int FMaxPasses = 0;
};
