/*
 * Passes every call to the target but records in FEnded the mark each row ended with. This lets a
 * later part turn a Done row into Error but never raise an earlier mark back.
 */
#include "PartsStatusSink.h"

PartsStatusSink::RowState PartsStatusSink::merged(int row, RowState state) const
{
    const auto earlier = FEnded.find(row);
    // Example: a part ended row 3 with Error; a later Done still shows Error, while a Doing passes
    // through.
    if (earlier == FEnded.end() || earlier->second == RowState::Done || state == RowState::Doing)
        return state;
    return earlier->second;
}

void PartsStatusSink::SetRowState(int row, RowState state)
{
    RowState shown;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        shown = merged(row, state);
    }
    FTarget.SetRowState(row, shown);
}

void PartsStatusSink::EndScale(int row, RowState state, bool toDayLog)
{
    RowState shown;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        shown = merged(row, state);
        FEnded[row] = shown;
    }
    FTarget.EndScale(row, shown, toDayLog);
}
