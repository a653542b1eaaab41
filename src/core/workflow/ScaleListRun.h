#pragma once

#include "Workflow.h"

#include "scalelist/ScaleRow.h"
#include "status/StatusSink.h"

#include <QList>
#include <QPair>

// What a run came to, for the closing steps and the callers.
struct RunSummary {
    bool LinkOpened = false;
    bool Stopped = false; // the user stopped the run
    bool Ended = false; // a step ended the run
    // The run's closing work failed (a record or file it keeps after the last scale): the run
    // did not do all it was asked, although every scale ended "O".
    bool ClosingFailed = false;
    QList<QPair<int, StatusSink::RowState>> Results; // the rows taken, in order, with their marks

    int taken() const { return static_cast<int>(Results.size()); }
    // At least one row was taken and every one ended "O", without a stop or a failed closing.
    bool allDone() const;
};

// A run over the scale list as its callers see it once it has ended: the list it was given, the
// rows it takes and how each of them ended. Every scale workflow is one; so is a run made of
// several of them one after another (the combined PLU update and account upload).
class ScaleListRun : public Workflow
{
public:
    virtual const ScaleListSnapshot& list() const = 0;
    // Of the last run.
    virtual const RunSummary& summary() const = 0;
    // Whether the run takes the row (by its selection mark and its address).
    virtual bool takesRow(const ScaleRow& row) const = 0;
};
