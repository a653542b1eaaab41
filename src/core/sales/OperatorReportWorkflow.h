#pragma once

#include "workflow/ScaleWorkflow.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <mutex>

// "Operator report": the sale records of every selected scale are read without clearing them
// (the record count, then the blocks of two records), summed per sale date and clerk
// (TClerkReport) and written to "OperatorReport.txt" in the program folder.
//
// The report is written again after every scale whose records were all read, from the records
// of every such scale of the run in row order, so a scale ends "O" only once its records are in
// the file; a file that cannot be written marks the scale "E". A scale whose read broke off adds
// nothing: half of a scale's records would give sums that look right and are not. When no scale
// added its records the run still replaces the file with the report of nothing, so an old report
// is never taken for this run's.
class OperatorReportWorkflow : public ScaleWorkflow
{
public:
    explicit OperatorReportWorkflow(ScaleListSnapshot list);

    QString name() const override { return QStringLiteral("operator-report"); }

    static ScaleLoopOptions loopOptions();

    // Of the last run: the report's path, and whether the run wrote it.
    QString reportPath() const;
    bool reportWritten() const;

protected:
    bool BeforeRun(WorkflowContext& context) override;
    StepResult ScaleSteps(SessionContext& session, const ScaleVisit& visit) override;
    void AfterRun(WorkflowContext& context, const RunSummary& summary) override;

private:
    // Reads every record of the connected scale into records; false with the line added.
    static bool readRecords(SessionContext& session, QByteArray& records);
    // Writes the report of the records kept so far; false with the reason in error.
    bool writeReport(int year, QString* error);

    mutable std::mutex FMutex;
    QString FPath;
    int FYear = 0;
    QMap<int, QByteArray> FRecords; // by row
    bool FWritten = false;
};
