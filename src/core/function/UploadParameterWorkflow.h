#pragma once

#include "CustomBarcode.h"

#include "workflow/ScaleWorkflow.h"

#include <QString>

#include <mutex>
#include <optional>

// "Upload Parameter": every selected scale is connected, its capabilities are read, the line
// "UpLoad Parameter" is added and its function settings block (command 0x6C) is read. The block
// is kept as UpLoadParameter.hex and turned into the keys of section "Default" and the custom
// barcode of "Set BarCode" in the program folder's SYSTEM.CFG (UpLoadFunction); with several
// scales the one written last is the one SYSTEM.CFG keeps. A read that fails ends the whole run:
// nothing is written for that scale. A SYSTEM.CFG that cannot be written marks the scale "E"
// with the reason, never "O". The run closes with "sLastUploadAccount", the date and time and
// two lines of "*".
class UploadParameterWorkflow : public ScaleWorkflow
{
public:
    explicit UploadParameterWorkflow(ScaleListSnapshot list);

    QString name() const override { return QStringLiteral("upload-parameter"); }

    static ScaleLoopOptions loopOptions();
    // The line added before the settings are read.
    static QByteArray uploadLine() { return QByteArrayLiteral("UpLoad Parameter"); }

    // The custom barcode of the block written last, once a scale's settings reached SYSTEM.CFG
    // (for the process-wide barcode of the program that started the run).
    std::optional<TCustomBarcode> uploadedBarcode() const;

protected:
    StepResult ScaleSteps(SessionContext& session, const ScaleVisit& visit) override;

private:
    bool storeBlock(const SessionContext& session, const QByteArray& block, QString* error);

    // Sessions of one run write SYSTEM.CFG one at a time.
    mutable std::mutex FStoreMutex;
    std::optional<TCustomBarcode> FUploadedBarcode;
};
