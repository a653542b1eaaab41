/*
 * Judges a finished run's summary.
 */
#include "ScaleListRun.h"

bool RunSummary::allDone() const
{
    // A run that took no rows is not done.
    if (Results.isEmpty() || Stopped || Ended || ClosingFailed)
        return false;
    for (const auto& result : Results) {
        if (result.second != StatusSink::RowState::Done)
            return false;
    }
    return true;
}

