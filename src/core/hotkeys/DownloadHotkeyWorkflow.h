#pragma once

#include "images/ImageSettings.h"
#include "workflow/ScaleWorkflow.h"

#include <QString>

#include <mutex>

// "Download hotkey": every selected scale gets the Hotkey.hex built for it from its key file.
// The key file of a row is the nearest hotkey file at or above it (with per-scale files the
// scale's own "HK" file), or else the nearest PLU file's name with the extension ".KEY"; it is
// taken in the work folder. A row whose key file is missing ends "E" with
// "sHotkeyFileNotExist", one that cannot be read or holds a PLU number no key can take ends "E"
// with the file, the key and the value; neither is written to. Per scale: "sPrepareHotkeyData...",
// the image for the scale's PLU class (with the hotkey functions of the sales database when
// [Function] "isShowCusHotKeyFun" is on), "sDownloadHotkey" and its records. The run closes with
// ">>>>>>>>" and "sLastDownloadHotkey", the date and time and two lines of "*".
class DownloadHotkeyWorkflow : public ScaleWorkflow
{
public:
    // machineAddress: a run of one machine's hotkey task; only the row with that address is
    // visited, the task's result is kept (taskResult) and the key file moves to the done
    // directory after the keys reached the scale.
    DownloadHotkeyWorkflow(ScaleListSnapshot list, ImageSettings settings, bool hotkeyFunctions, QByteArray machineAddress = {});

    QString name() const override { return QStringLiteral("download-hotkey"); }

    static ScaleLoopOptions loopOptions(const QByteArray& machineAddress = {});
    // After a machine's run: 0 done, -1 failed, -2 no connection; TFerrumTask::ResultNotRun when
    // its row was not reached.
    qint32 taskResult() const;
    // The key file of the row, as above; empty when no row at or above names a hotkey or a PLU file.
    QString keyFileOf(int row, const QString& workDirectory) const;

protected:
    bool BeforeRun(WorkflowContext& context) override;
    StepResult ScaleSteps(SessionContext& session, const ScaleVisit& visit) override;
    void ScaleFinished(WorkflowContext& context, const ScaleVisit& visit, StatusSink::RowState state) override;
    void AfterRun(WorkflowContext& context, const RunSummary& summary) override;

private:
    ImageSettings FSettings;
    bool FHotkeyFunctions = false;
    QByteArray FMachineAddress;
    mutable std::mutex FResultMutex;
    bool FReached = false; // the machine's scale was connected and read
    qint32 FTaskResult;
};
