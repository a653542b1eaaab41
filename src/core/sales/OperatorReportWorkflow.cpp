/*
 * Builds the operator report from the selected scales' sale records. BeforeRun fixes the report
 * path and year and empties the kept records. ScaleSteps reads one scale's records and then
 * rewrites the whole report from every scale kept so far. AfterRun writes the report once more
 * only when nothing was written and the run was not stopped. FMutex guards the path, year, record
 * map and written flag, which these steps and the two getters share.
 */
#include "OperatorReportWorkflow.h"

#include "AccountTransfer.h"
#include "TClerkReport.h"

#include "app/LangFormat.h"
#include "config/LanguageTable.h"
#include "link/ScaleCommands.h"
#include "link/ScalePacket.h"
#include "workflow/WorkflowContext.h"

#include <QDir>
#include <QSaveFile>

namespace {

// The block read command depends on the scale kind in the capabilities: LP scales take the first
// command and every other kind takes the second.
constexpr quint8 RecordBlockLP = 0x85;
constexpr quint8 RecordBlockOther = 0x88;
constexpr int RecordsPerBlock = 2;

} // namespace

OperatorReportWorkflow::OperatorReportWorkflow(ScaleListSnapshot list)
    : ScaleWorkflow(std::move(list), loopOptions())
{
}

ScaleLoopOptions OperatorReportWorkflow::loopOptions()
{
    ScaleLoopOptions options;
    // readCapabilities is needed because readRecords picks its block command from
    // session.capabilities.scaleKind.
    options.readCapabilities = true;
    options.startTimeLines = true;
    return options;
}

QString OperatorReportWorkflow::reportPath() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FPath;
}

bool OperatorReportWorkflow::reportWritten() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FWritten;
}

bool OperatorReportWorkflow::BeforeRun(WorkflowContext& context)
{
    std::lock_guard<std::mutex> lock(FMutex);
    // Everything from a previous run is dropped here. The year is taken once, so every rewrite
    // during this run uses the same year.
    FPath = context.programDirectory + QLatin1String(TClerkReport::FileName);
    FYear = context.now().date().year();
    FRecords.clear();
    FWritten = false;
    return true;
}

bool OperatorReportWorkflow::readRecords(SessionContext& session, QByteArray& records)
{
    using namespace ScaleCommand;
    TPBusComm& link = session.link;
    link.clearDataBlock();
    if (!link.ReadBlock(ControlCommand, SalesCount)) {
        session.status.AddLine(GetLangText("sCommunicateError"));
        return false;
    }
    const auto& data = link.dataBlock();
    // The record count is big-endian in bytes 4 to 7 of the SalesCount reply.
    const qint64 count = qint64(data[4]) << 24 | data[5] << 16 | data[6] << 8 | data[7];
    if (count > AccountTransfer::MaxNoLimitRecords) {
        session.status.AddLine(LangFormat("sAccountTooLarge", { QString::number(count) }));
        return false;
    }
    // Rounds up. For example, 5 records give (5 + 1) / 2 = 3 blocks. A count of 0 gives no blocks,
    // and the empty records array is still kept as that scale's part.
    const int blocks = static_cast<int>((count + RecordsPerBlock - 1) / RecordsPerBlock);
    const quint8 command = session.capabilities.scaleKind == "LP" ? RecordBlockLP : RecordBlockOther;
    const QString progress = GetLangText("sUploadAccount");
    for (int block = 0; block < blocks; ++block) {
        // A stop between blocks returns false, so a partly read scale adds nothing to the report.
        if (session.stopRequested())
            return false;
        session.status.ShowCount(progress, block + 1, blocks);
        link.clearDataBlock();
        if (!link.ReadBlock(command, static_cast<quint16>(block))) {
            session.status.AddLine(GetLangText("sCommunicateError"));
            return false;
        }
        records.append(reinterpret_cast<const char*>(link.dataBlock().data()), ScalePacket::DataSize);
    }
    return true;
}

StepResult OperatorReportWorkflow::ScaleSteps(SessionContext& session, const ScaleVisit& visit)
{
    QByteArray records;
    if (!readRecords(session, records))
        return StepResult::failure({});
    // The lock is taken only after the read, so it covers the shared map and the file write but
    // not the scale link.
    std::lock_guard<std::mutex> lock(FMutex);
    // The map is keyed by row, so the report follows row order, and a row stored again replaces
    // its earlier records.
    FRecords.insert(visit.Row, records);
    QString error;
    if (!writeReport(FYear, &error)) {
        // The scale's records are not in the report: a later scale's report leaves them out too.
        FRecords.remove(visit.Row);
        session.status.AddLine(GetLangText("sFileWriteError") + QStringLiteral(": ") + QDir::toNativeSeparators(FPath) + QStringLiteral(": ")
                               + error);
        return StepResult::failure({});
    }
    return StepResult::success();
}

// Must be called with FMutex held, because it reads FRecords and FPath and sets FWritten.
// QSaveFile replaces the old report only on commit, so a failed write leaves the previous file as
// it was.
bool OperatorReportWorkflow::writeReport(int year, QString* error)
{
    TClerkReport report(year);
    for (const QByteArray& records : std::as_const(FRecords))
        report.add(records);
    const QByteArray text = report.text();
    QSaveFile file(FPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    FWritten = true;
    return true;
}

void OperatorReportWorkflow::AfterRun(WorkflowContext& context, const RunSummary&)
{
    std::unique_lock<std::mutex> lock(FMutex);
    // A stopped run leaves the existing file alone.
    if (!FWritten && !context.stopRequested()) {
        QString error;
        if (!writeReport(FYear, &error))
            context.status.AddLine(GetLangText("sFileWriteError") + QStringLiteral(": ") + QDir::toNativeSeparators(FPath) + QStringLiteral(": ")
                                   + error);
    }
    lock.unlock();
    if (options().dayLog)
        context.status.WriteDayLog();
}
