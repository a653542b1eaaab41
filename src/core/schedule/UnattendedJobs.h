#pragma once

#include "MachineTaskRunner.h"
#include "ScheduleTimer.h"
#include "TraceCodeTimer.h"

#include "scalelist/ScaleRow.h"

#include <functional>

class SalesWriter;

// The runs that unattended work starts, the same for the desktop program and the headless
// service: the scheduled jobs, the transfers of a machine's due tasks and the trace-code tick.
// Each is made with the scale list as it is at that moment (list() is asked every time).
namespace UnattendedJobs {

using ListSource = std::function<ScaleListSnapshot()>;
// The program's one sales writer, which outlives every run (made when first asked).
using SalesWriterSource = std::function<SalesWriter&()>;

// The run of a scheduled job; null for a job this installation cannot run.
ScheduleTimer::JobFactory scheduledJobs(ListSource list, SalesWriterSource salesWriter);
// A machine's transfer for its scale alone, with its task's result.
MachineTaskRunner::TransferFactory machineTransfers(ListSource list);
// One tick of the trace-code timer; only the scales that failed are reported.
TraceCodeTimer::RunFactory traceCodeTick(ListSource list);

// The automatic PLU update's look at the update file of the first row (work directory, column
// 10): true when it changed since the last look and its change file was written. The file's
// name, empty when the row names none.
QString watchedUpdateFile(const ScaleListSnapshot& list);
bool watchedUpdateFileChanged(const ScaleListSnapshot& list);

} // namespace UnattendedJobs
