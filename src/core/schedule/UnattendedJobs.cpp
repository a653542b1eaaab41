/*
 * Builds the factories handed to the timers and the machine task runner. Each returned lambda
 * keeps its list source and calls it whenever a run is made, so every run sees the scale list and
 * the process's image settings of that moment. The update-file check reads the first row's update
 * file name and asks the watch whether it changed.
 */
#include "UnattendedJobs.h"

#include "config/CodePage.h"
#include "config/SystemSettings.h"
#include "config/TConfig.h"
#include "exchange/UpdateFileWatch.h"
#include "exchange/UpdatePluAndUploadAccountWorkflow.h"
#include "hotkeys/DownloadHotkeyWorkflow.h"
#include "images/ImageSettings.h"
#include "import/ImportSettings.h"
#include "tracecode/TraceCodeRun.h"
#include "transfer/DownloadPluWorkflow.h"
#include "transfer/UpdateNotice.h"
#include "transfer/UpdatePluWorkflow.h"
#include "transfer/UpdatePriceWorkflow.h"

namespace UnattendedJobs {

namespace {

// "Update PLU" does nothing in a SZECHWAN installation, scheduled or not.
bool updatePluRuns()
{
    return systemSettings().City != "SZECHWAN";
}

} // namespace

ScheduleTimer::JobFactory scheduledJobs(ListSource list, SalesWriterSource salesWriter)
{
    return [list = std::move(list), salesWriter = std::move(salesWriter)](ScheduleJob job) -> std::shared_ptr<Workflow> {
        PluRunOptions options;
        // Only the update PLU and update price runs get this notice; the scheduled download passes
        // default options.
        options.notice = UpdateNotice::platform();
        switch (job) {
        case ScheduleJob::DownloadPlu:
            return std::make_shared<DownloadPluWorkflow>(list(), ImageSettings::fromProcess(), PluRunOptions());
        case ScheduleJob::UpdatePlu:
        case ScheduleJob::AutoUpdatePlu:
            // A null run makes the schedule timer log that the job is not available and go on.
            if (!updatePluRuns())
                return nullptr;
            // The last argument is true only for the automatic update.
            return std::make_shared<UpdatePluWorkflow>(list(), ImageSettings::fromProcess(), options, job == ScheduleJob::AutoUpdatePlu);
        case ScheduleJob::UpdatePrice:
            return std::make_shared<UpdatePriceWorkflow>(list(), ImageSettings::fromProcess(), options);
        case ScheduleJob::UpdatePluAndUploadAccount:
            return std::make_shared<UpdatePluAndUploadAccountWorkflow>(list(), ImageSettings::fromProcess(), salesWriter());
        }
        return nullptr;
    };
}

MachineTaskRunner::TransferFactory machineTransfers(ListSource list)
{
    return [list = std::move(list)](TFerrumTask::Kind kind, const QByteArray& address) -> MachineTaskRunner::Transfer {
        PluRunOptions options;
        options.machineAddress = address;
        const auto transfer = [](auto workflow) -> MachineTaskRunner::Transfer {
            // The result getter holds its own shared pointer to the run, so the run stays alive
            // until MachineTaskRunner calls and drops the getter.
            return { workflow, [workflow] { return workflow->taskResult(); } };
        };
        switch (kind) {
        case TFerrumTask::PluDownload:
            return transfer(std::make_shared<DownloadPluWorkflow>(list(), ImageSettings::fromProcess(), options));
        case TFerrumTask::PluUpdate:
            options.notice = UpdateNotice::platform();
            return transfer(std::make_shared<UpdatePluWorkflow>(list(), ImageSettings::fromProcess(), options));
        case TFerrumTask::HotkeyDownload:
            // The hotkey download takes the address directly rather than through the options.
            return transfer(std::make_shared<DownloadHotkeyWorkflow>(list(), ImageSettings::fromProcess(), GetConfig().isShowCusHotKeyFun, address));
        default:
            // An empty transfer has no run, and MachineTaskRunner then skips this kind.
            return {};
        }
    };
}

TraceCodeTimer::RunFactory traceCodeTick(ListSource list)
{
    return [list = std::move(list)] {
        return std::make_shared<TraceCodeRun>(list(), ImageSettings::fromProcess(), TraceCodeRun::Report::FailuresOnly);
    };
}

QString watchedUpdateFile(const ScaleListSnapshot& list)
{
    return CodePage::toText(list.row(1).cell(ScaleListLayout::ColUpdateFile).trimmed());
}

bool watchedUpdateFileChanged(const ScaleListSnapshot& list)
{
    const QString file = watchedUpdateFile(list);
    // An empty name never reaches the check, so a row with no update file never reports a change.
    return !file.isEmpty() && CheckUpdateFileChange(file, ImportSettings::fromProcess());
}

} // namespace UnattendedJobs
