#pragma once

#include "ScaleWorkflow.h"

#include "link/ScaleCommands.h"

#include <QString>

// The network test: every row with an address, marked or not, is connected with scale number
// 1234, asked for one memory page (command 0x0E, address 3, all zeros) and disconnected; the
// scale ends "O" with "sTestOK" or "E". After the link is closed the text gets two line breaks,
// "sLastTest" and the time, and is saved whole as the test report, UTF-16LE with a byte-order
// mark, replacing an earlier report, and handed to the user (Interaction::OpenFile). The day's
// log is not written.
class NetworkTestWorkflow : public ScaleWorkflow
{
public:
    static constexpr quint8 TestCommand = ScaleCommand::ControlCommand;
    static constexpr quint16 TestAddress = ScaleCommand::ReadPage;
    inline static constexpr char ReportErrorKey[] = "sTestReportWriteError";

    // The report is written in workDirectory when the list has no file.
    NetworkTestWorkflow(ScaleListSnapshot list, QString workDirectory);

    QString name() const override { return QStringLiteral("test-network"); }
    // Beside the list file with the extension ".Tst" (shop.L32 gives shop.Tst), or "noname.tst"
    // in the work directory for a list never saved.
    QString reportPath() const;
    static QString reportPathFor(const QString& listFile, const QString& workDirectory);

protected:
    StepResult ScaleSteps(SessionContext& session, const ScaleVisit& visit) override;
    void AfterRun(WorkflowContext& context, const RunSummary& summary) override;

private:
    QString FWorkDirectory;
};
