#pragma once

#include "workflow/ScaleWorkflow.h"

#include <QByteArray>

#include <array>

class TPBusComm;

// Writes the two blocks of the extended custom barcodes to the connected scale: the barcodes
// 101..105 with command 90 at address 0, then, when that was acknowledged, 106..110 with command
// 91 at address 256. True when both writes were acknowledged.
bool DownloadExtendedBarcodes(TPBusComm& link, const std::array<QByteArray, 2>& blocks);

// "Download SetFun" of the set-function window: every selected scale gets its FUNCTION.USR (built
// for it from SYSTEM.CFG as the run read it, with the run's custom barcode) and then the extended
// custom barcodes of BarcodeSet.db. The barcodes are checked before any scale is touched: a
// table that cannot be read or a barcode that fails its check is named and ends the run. A
// failed write marks the scale "E" with "sCommunicateError". The run closes as "Download data"
// does, with lines of 58 "*".
class FunctionSetDownloadWorkflow : public ScaleWorkflow
{
public:
    static constexpr quint8 FirstBarcodeBlockCommand = 90;
    static constexpr quint8 SecondBarcodeBlockCommand = 91;
    static constexpr quint16 SecondBarcodeBlockAddress = 256;

    explicit FunctionSetDownloadWorkflow(ScaleListSnapshot list);

    QString name() const override { return QStringLiteral("download-function"); }

    static ScaleLoopOptions loopOptions();

protected:
    bool BeforeRun(WorkflowContext& context) override;
    StepResult ScaleSteps(SessionContext& session, const ScaleVisit& visit) override;
    void AfterRun(WorkflowContext& context, const RunSummary& summary) override;

private:
    std::array<QByteArray, 2> FBarcodeBlocks;
};
