/*
 * Drives ScaleWorkflow's visit of every taken row through ProbeWorkflow, a subclass whose hooks
 * the tests steer, over the fake scales and recording status sink of WorkflowHarness. Each test
 * keys fake scales by serial number in harness.scales, builds a 98-row list with listOf, runs the
 * workflow, then checks the status lines, the row marks, the packets the scales saw and the run's
 * summary. By default each scale is connected, its one default step runs, and it is disconnected
 * and marked. Stop requests go through harness.stop, which tests attach to the link when a request
 * must abort a wait on the line.
 */
#include "WorkflowHarness.h"

#include "TestFiles.h"

#include "config/LanguageTable.h"
#include "link/LinkError.h"
#include "link/ScalePacket.h"
#include "workflow/ScaleWorkflow.h"

#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

// The per-scale loop every scale workflow runs, over scales on a modelled serial line. Texts are
// the language keys themselves (no language file is loaded).
namespace {

using RowState = StatusSink::RowState;

// A workflow whose own step reads one page, or does what the test says.
class ProbeWorkflow : public ScaleWorkflow
{
public:
    using ScaleWorkflow::ScaleWorkflow;
    QString name() const override { return QStringLiteral("probe"); }

    // When set, replaces the default read; tests use it to request a stop, refuse a scale, throw,
    // or end the run fatally.
    std::function<StepResult(SessionContext&, const ScaleVisit&)> steps;
    // Returned by BeforeRun: false declines the run before any port opens, packet is sent or row
    // is marked.
    bool proceed = true;
    // Each (row, state) that ScaleFinished receives, in order; rows skipped for an invalid address
    // never reach it, so it stays empty for them.
    QList<QPair<int, RowState>> finished;
    // Runs after the finish is recorded; stopBetweenScalesLeavesTheRestUnmarked uses it to request
    // a stop between two scales.
    std::function<void()> afterScale;
    // Makes AfterRun report a failed closing, so the run fails although every scale ended "O".
    bool closingFails = false;

protected:
    bool BeforeRun(WorkflowContext&) override { return proceed; }
    StepResult ScaleSteps(SessionContext& context, const ScaleVisit& visit) override
    {
        // A test's own steps take over entirely: the default read below is then never sent.
        if (steps)
            return steps(context, visit);
        context.link.clearDataBlock();
        // The default step: one ReadBlock with command 0x0E at address 3, the packet
        // stopDuringAScaleEndsTheRunAfterIt watches for. A false return becomes a failure, which
        // marks the scale "E" with the line sCommunicateError.
        return context.link.ReadBlock(0x0E, 3) ? StepResult::success() : StepResult::failure();
    }
    void ScaleFinished(WorkflowContext&, const ScaleVisit& visit, RowState state) override
    {
        finished.append({ visit.Row, state });
        if (afterScale)
            afterScale();
    }
    void AfterRun(WorkflowContext& context, const RunSummary& summary) override
    {
        // The base AfterRun runs first; the reported failure then only adds to its work and sets
        // summary().ClosingFailed.
        ScaleWorkflow::AfterRun(context, summary);
        if (closingFails)
            closingFailed();
    }
};

// Rows are numbered from 1 and stored at row - 1, so row 3 lands in Rows[2]; rows not given keep
// their default texts and are later marked "S".
ScaleListSnapshot listOf(const QList<QPair<int, ScaleRow>>& rows)
{
    ScaleListSnapshot list;
    for (const auto& [row, texts] : rows)
        list.Rows[static_cast<size_t>(row - 1)] = texts;
    return list;
}

QString rule()
{
    // The 58-dash line printed at the start of each visited scale; whichRowsARunTakes counts these
    // to count the visits.
    return QString(58, QLatin1Char('-'));
}

// The marks set, row by row in order, as "row:letter".
QStringList marks(const RecordingStatusSink& status, bool withSkipped = false)
{
    // Each RowState casts to its letter, so marks read like "1:D" then "1:O"; in
    // oneScaleFromStartToEnd rows 2 to 98 hold "S" and drop out unless withSkipped is true.
    QStringList result;
    for (const auto& [row, state] : status.rowStates) {
        if (withSkipped || state != RowState::Skipped)
            result << QStringLiteral("%1:%2").arg(row).arg(QLatin1Char(static_cast<char>(state)));
    }
    return result;
}

} // namespace

class TestScaleWorkflow : public QObject
{
    Q_OBJECT
private slots:
    void oneScaleFromStartToEnd()
    {
        WorkflowHarness harness;
        // A default fake scale answers the connect, the read and the disconnect.
        harness.scales->scales[1001] = {};
        // The serial number is given with spaces around it; it still shows as sSerialNo1001 and is
        // connected as 1001.
        ProbeWorkflow workflow(listOf({ { 1, scaleRow("Fruit", true, "LS-1", " 1001 ") } }), ScaleLoopOptions {});
        WorkflowContext& context = harness.context();
        QVERIFY(workflow.run(context));

        // With no language file each line is the key followed by its values; the empty string is a
        // blank line printed before the connect.
        const QStringList expected { rule(), "sDeptmentFruit", "sLabelScaleLS-1", "sSerialNo1001", "", "sConnect...", "sDisconnect...", "sOK" };
        QCOMPARE(harness.status.lines, expected);
        QCOMPARE(harness.status.runsBegun, 1);
        QCOMPARE(marks(harness.status), (QStringList { "1:D", "1:O" }));
        QCOMPARE(harness.status.stateOf(98), 'S');
        // Row 1 is marked twice (D, then O) and each of the other 97 rows once as "S", which shows
        // the list holds 98 rows.
        QCOMPARE(harness.status.rowStates.size(), 2 + 97);
        // One footer per run, empty when ScaleLoopOptions sets no footerKey.
        QCOMPARE(harness.status.footers, QStringList { QString() });
        QCOMPARE(harness.status.dayLogWrites, 1);
        QCOMPARE(harness.status.endedScales, (QList<QPair<int, RowState>> { { 1, RowState::Done } }));
        QCOMPARE(harness.status.scaleLogWrites, 1);
        // The connect carries the serial number as IntToBcd(1001, 8).
        QCOMPARE(harness.connectedNumbers(), QList<QByteArray> { IntToBcd(1001, 8) });
        QCOMPARE(workflow.finished, (QList<QPair<int, RowState>> { { 1, RowState::Done } }));
        QCOMPARE(harness.scales->opensCount(), 1);
        // The run closes the link again once the last scale is done.
        QVERIFY(!harness.link->isActive());
    }

    // Work the run does after its last scale (storing what the scales gave) can fail: the run
    // then fails although its scale ended "O", and the next run starts clean.
    void aFailedClosingFailsTheRun()
    {
        WorkflowHarness harness;
        harness.scales->scales[1001] = {};
        ProbeWorkflow workflow(listOf({ { 1, scaleRow("Fruit", true, "LS-1", " 1001 ") } }), ScaleLoopOptions {});
        workflow.closingFails = true;
        QVERIFY(!workflow.run(harness.context()));
        QCOMPARE(harness.status.stateOf(1), 'O');
        QVERIFY(workflow.summary().ClosingFailed);
        QVERIFY(!workflow.summary().allDone());

        // The same workflow and harness run again: the earlier failure leaves nothing behind, and
        // the new summary is all done.
        workflow.closingFails = false;
        QVERIFY(workflow.run(harness.context()));
        QVERIFY(workflow.summary().allDone());
    }

    void howAScaleEnds_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<bool>("disconnects");
        QTest::addColumn<char>("mark");
        // Only "done" is marked "O"; each failing step on a valid number gives "E", and each
        // invalid address gives "S" with no packet sent.
        QTest::addColumn<QString>("lastLine");
        QTest::newRow("done") << QByteArray("1001") << true << true << true << 'O' << "sOK";
        QTest::newRow("no answer to the connect") << QByteArray("1001") << false << true << true << 'E' << "sConnectNoAnswer";
        QTest::newRow("own step fails") << QByteArray("1001") << true << false << true << 'E' << "sCommunicateError";
        QTest::newRow("disconnect fails") << QByteArray("1001") << true << true << false << 'E' << "sDisconnect...sError";
        // Nine digits are one more than the eight digits IntToBcd(…, 8) encodes in these tests.
        QTest::newRow("serial number of nine digits") << QByteArray("123456789") << true << true << true << 'S' << "sInvalidSerialNo";
        QTest::newRow("serial number with letters") << QByteArray("12AB") << true << true << true << 'S' << "sInvalidSerialNo";
        // Dotted addresses are accepted only when every part is in 0..255; a host name is never
        // accepted.
        QTest::newRow("IP part above 255") << QByteArray("10.0.0.256") << true << true << true << 'S' << "sInvalidSerialNo";
        QTest::newRow("host name") << QByteArray("scale.shop") << true << true << true << 'S' << "sInvalidSerialNo";
    }
    void howAScaleEnds()
    {
        QFETCH(QByteArray, address);
        QFETCH(bool, connects);
        QFETCH(bool, reads);
        QFETCH(bool, disconnects);
        QFETCH(char, mark);
        QFETCH(QString, lastLine);
        WorkflowHarness harness;
        // The row's address may differ from 1001; invalid addresses never connect, so then these
        // answers go unused.
        harness.scales->scales[1001] = { connects, reads, disconnects, {} };
        ProbeWorkflow workflow(listOf({ { 1, scaleRow("D", true, "L", address.constData()) } }), ScaleLoopOptions {});
        WorkflowContext& context = harness.context();
        // run returns true only when every taken scale ended "O".
        QCOMPARE(workflow.run(context), mark == 'O');
        QCOMPARE(harness.status.stateOf(1), mark);
        QCOMPARE(harness.status.lines.last(), lastLine);
        QCOMPARE(workflow.summary().Results.size(), 1);
        // An "S" row is skipped before ScaleFinished, so the hook is not called for it.
        QCOMPARE(workflow.finished.size(), mark == 'S' ? 0 : 1);
        if (mark == 'S')
            QVERIFY(harness.scales->packetsCopy().isEmpty());
    }

    void connectFailureSaysWhy_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QStringList>("lines");
        // The speed search sends ten frames, each waited for the harness's 5 ms.
        QTest::newRow("no answer") << "silent" << QStringList { "sConnect...sError", "no answer: 10 x 5 ms" };
        QTest::newRow("refused") << "refusing" << QStringList { "sConnect...sError", "refused" };
        QTest::newRow("port error") << "unplugged" << QStringList { "sConnect...sError", "port: serial port COM2: device removed" };
        QTest::newRow("stopped by the user: no reason") << "stopped" << QStringList { "sConnect...sError", "sStoppedByUser" };
    }
    void connectFailureSaysWhy()
    {
        QFETCH(QString, scale);
        QFETCH(QStringList, lines);
        // A temporary language file fills in the reasons with their arguments; it is installed for
        // the whole process.
        QTemporaryDir folder;
        const QString languageFile = folder.filePath(QStringLiteral("tessra_en.lng"));
        QVERIFY(writeFile(languageFile, "[Strings]\r\nsConnectNoAnswer=no answer: %1 x %2 ms\r\nsConnectRefused=refused\r\n"
                                        "sConnectPortError=port: %1\r\n"));
        setProcessLanguage(std::make_shared<LanguageTable>(languageFile, "_en"));
        // The guard clears the process language even when a QVERIFY returns early, so later tests
        // see bare keys again.
        const auto restoreLanguage = qScopeGuard([] { setProcessLanguage(nullptr); });

        WorkflowHarness harness;
        // Scale 1001 never answers a connect, so every case fails at the connect.
        harness.scales->scales[1001] = { false, true, true, {} };
        if (scale == QLatin1String("refusing") || scale == QLatin1String("unplugged"))
            harness.link = std::make_unique<TPBusComm>(std::make_unique<MisbehavingLine>(scale == QLatin1String("unplugged")));
        if (scale == QLatin1String("stopped"))
            harness.scales->onPacket = [&harness](const FakeScaleState::Packet&) { harness.stop.request(); };
        ProbeWorkflow workflow(listOf({ { 1, scaleRow("A", true, "a", "1001") } }), ScaleLoopOptions {});
        WorkflowContext& context = harness.context();
        // Attaching lets the request abort the link's wait; without it the stopped case would run
        // the whole search.
        harness.stop.attach(harness.link.get());
        QVERIFY(!workflow.run(context));
        QCOMPARE(harness.status.stateOf(1), 'E');
        const QStringList& all = harness.status.lines;
        // Everything after "sConnect..." is exactly the error line and the reason; a stop gives
        // sStoppedByUser as its reason.
        QCOMPARE(all.mid(all.indexOf(QStringLiteral("sConnect...")) + 1), lines);
    }

    void whichRowsARunTakes_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QByteArray>("onlyAddress");
        QTest::addColumn<QList<int>>("visited");
        // Selected takes selected rows that have an address; AllWithAddress ignores the selection.
        const int selected = int(ScaleLoopOptions::Rows::Selected);
        const int all = int(ScaleLoopOptions::Rows::AllWithAddress);
        QTest::newRow("selected rows with an address") << selected << QByteArray() << QList<int> { 2, 5 };
        QTest::newRow("every row with an address") << all << QByteArray() << QList<int> { 2, 3, 5 };
        // onlyAddress narrows either choice to rows with that address, so the unselected row 3
        // still runs under AllWithAddress.
        QTest::newRow("one machine's address") << all << QByteArray("1003") << QList<int> { 3 };
        // Under Selected, row 3 with the only address is not selected, so nothing runs.
        QTest::newRow("a machine's row must be selected too") << selected << QByteArray("1003") << QList<int> {};
    }
    void whichRowsARunTakes()
    {
        QFETCH(int, rows);
        QFETCH(QByteArray, onlyAddress);
        QFETCH(QList<int>, visited);
        WorkflowHarness harness;
        for (qint32 number : { 1002, 1003, 1005 })
            harness.scales->scales[number] = {};
        // Row 1 is selected without an address, row 4 holds the "NULL" of a short list line.
        ScaleLoopOptions options;
        // The data column holds an int, cast back to the enum here.
        options.rows = ScaleLoopOptions::Rows(rows);
        options.onlyAddress = onlyAddress;
        ProbeWorkflow workflow(listOf({ { 1, scaleRow("A", true, "a", "") },
                                        { 2, scaleRow("B", true, "b", "1002") },
                                        { 3, scaleRow("C", false, "c", "1003") },
                                        { 4, scaleRow("NULL", true, "NULL", "null") },
                                        { 5, scaleRow("E", true, "e", "1005") } }),
                               options);
        WorkflowContext& context = harness.context();
        // The result is not checked because the last case visits no row.
        workflow.run(context);
        QList<int> done;
        for (const auto& [row, state] : workflow.summary().Results) {
            QCOMPARE(state, RowState::Done);
            done << row;
        }
        QCOMPARE(done, visited);
        // Every row the run does not visit, up to row 98, is marked "S"; none is left unmarked.
        for (int row = 1; row <= 98; ++row)
            QCOMPARE(harness.status.stateOf(row), visited.contains(row) ? 'O' : 'S');
        QCOMPARE(harness.status.lines.count(rule()), visited.size());
    }

    void stopDuringAScaleEndsTheRunAfterIt()
    {
        WorkflowHarness harness;
        for (qint32 number : { 1001, 1002, 1003 })
            harness.scales->scales[number] = {};
        // Scale 1002 connects but fails its read, so the stop lands on a failing scale.
        harness.scales->scales[1002].answersRead = false;
        harness.scales->onPacket = [&harness](const FakeScaleState::Packet& packet) {
            // The stop is requested when 1002's default read (0x0E at address 3) goes out.
            if (packet.command == 0x0E && packet.address == 3 && harness.link->host() == "1002")
                harness.stop.request();
        };
        ProbeWorkflow workflow(listOf({ { 1, scaleRow("A", true, "a", "1001") },
                                        { 2, scaleRow("B", true, "b", "1002") },
                                        { 3, scaleRow("C", true, "c", "1003") },
                                        { 4, scaleRow("D", false, "d", "") } }),
                               ScaleLoopOptions {});
        WorkflowContext& context = harness.context();
        harness.stop.attach(harness.link.get());
        QVERIFY(!workflow.run(context));
        // Rows 3 and 4 get no mark at all, not even "S": a stop leaves the remaining rows
        // untouched.
        QCOMPARE(marks(harness.status, true), (QStringList { "1:D", "1:O", "2:D", "2:E" }));
        QVERIFY(workflow.summary().Stopped);
        // Scale 1003 is never connected after the stop.
        QCOMPARE(harness.connectedNumbers(), (QList<QByteArray> { IntToBcd(1001, 8), IntToBcd(1002, 8) }));
        // The footer and the day's log are still written once on a stopped run.
        QCOMPARE(harness.status.footers.size(), 1);
        QCOMPARE(harness.status.dayLogWrites, 1);
        // The interrupted scale ends as a failure, and one line says why the run ended there.
        QCOMPARE(harness.status.endedScales, (QList<QPair<int, RowState>> { { 1, RowState::Done }, { 2, RowState::Error } }));
        QCOMPARE(harness.status.lines.count(QStringLiteral("sStoppedByUser")), 1);
        QCOMPARE(harness.status.lines.last(), QStringLiteral("sStoppedByUser"));
        QCOMPARE(harness.status.lines.at(harness.status.lines.size() - 2), QStringLiteral("sCommunicateError"));
    }

    void stopBetweenScalesLeavesTheRestUnmarked()
    {
        WorkflowHarness harness;
        harness.scales->scales[1001] = {};
        harness.scales->scales[1002] = {};
        ProbeWorkflow workflow(listOf({ { 1, scaleRow("A", true, "a", "1001") }, { 2, scaleRow("B", true, "b", "1002") } }),
                               ScaleLoopOptions {});
        // No stop is attached to the link here: the loop checks the request between scales by
        // itself.
        workflow.afterScale = [&harness] { harness.stop.request(); };
        WorkflowContext& context = harness.context();
        QVERIFY(!workflow.run(context));
        QCOMPARE(marks(harness.status, true), (QStringList { "1:D", "1:O" }));
        QVERIFY(workflow.summary().Stopped);
        // Row 1 ends "O" normally, then a single sStoppedByUser line ends the run and row 2 is
        // neither connected nor marked.
        QCOMPARE(harness.status.lines.mid(harness.status.lines.size() - 2), (QStringList { "sOK", "sStoppedByUser" }));
    }

    void stopDuringTheStepsFailsTheScale()
    {
        WorkflowHarness harness;
        harness.scales->scales[1001] = {};
        harness.scales->scales[1002] = {};
        ProbeWorkflow workflow(listOf({ { 1, scaleRow("A", true, "a", "1001") }, { 2, scaleRow("B", true, "b", "1002") } }),
                               ScaleLoopOptions {});
        workflow.steps = [&harness](SessionContext&, const ScaleVisit&) {
            harness.stop.request();
            // The steps themselves succeed; the "E" in this test comes only from the disconnect
            // failing after the aborted link.
            return StepResult::success();
        };
        harness.stop.attach(harness.link.get());
        // The request aborts the link: the disconnect that follows fails at once.
        WorkflowContext& context = harness.context();
        QVERIFY(!workflow.run(context));
        QCOMPARE(marks(harness.status, true), (QStringList { "1:D", "1:E" }));
        QCOMPARE(harness.status.lines.mid(harness.status.lines.size() - 2), (QStringList { "sDisconnect...sError", "sStoppedByUser" }));
    }

    // A stop while the run prepares (a font being drawn) ends it before any scale, saying so.
    void stopBeforeAnyScaleIsSaid()
    {
        WorkflowHarness harness;
        harness.scales->scales[1001] = {};
        ProbeWorkflow workflow(listOf({ { 1, scaleRow("A", true, "a", "1001") } }), ScaleLoopOptions {});
        // The stop is requested before run, and BeforeRun declines as it would when its
        // preparation is stopped.
        workflow.proceed = false;
        harness.stop.request();
        WorkflowContext& context = harness.context();
        QVERIFY(!workflow.run(context));
        // Unlike declinedRunTouchesNothing, where a declined run without a stop request leaves no
        // mark, footer or log, the pending request is reported as the only line.
        QCOMPARE(harness.status.lines, QStringList { "sStoppedByUser" });
        QVERIFY(workflow.summary().Stopped);
        QVERIFY(harness.scales->packetsCopy().isEmpty());
    }

    // A run that keeps no day's log (the network test) tells the sink each scale is done
    // without putting the block there, and writes no log at the end.
    void aRunWithoutADayLogLeavesNone()
    {
        WorkflowHarness harness;
        harness.scales->scales[1001] = {};
        ScaleLoopOptions options;
        // Switches off the day's log; the finish is still reported to endedScales.
        options.dayLog = false;
        ProbeWorkflow workflow(listOf({ { 1, scaleRow("A", true, "a", "1001") } }), options);
        WorkflowContext& context = harness.context();
        QVERIFY(workflow.run(context));
        QCOMPARE(harness.status.endedScales, (QList<QPair<int, RowState>> { { 1, RowState::Done } }));
        QCOMPARE(harness.status.scaleLogWrites, 0);
        QCOMPARE(harness.status.dayLogWrites, 0);
    }

    // Steps that refuse a scale before writing to it (a file that cannot be used) let the scale
    // go: it is disconnected, then marked "E".
    void aRefusedScaleIsDisconnected()
    {
        WorkflowHarness harness;
        harness.scales->scales[1001] = {};
        harness.scales->scales[1002] = {};
        ProbeWorkflow workflow(listOf({ { 1, scaleRow("A", true, "a", "1001") }, { 2, scaleRow("B", true, "b", "1002") } }),
                               ScaleLoopOptions {});
        workflow.steps = [](SessionContext& context, const ScaleVisit& visit) {
            if (visit.Row == 2)
                return StepResult::success();
            // Steps that refuse a scale add their own reason line before returning.
            context.status.AddLine(QStringLiteral("sNoAssignPLUFile /work/gone.TXP"));
            return StepResult::refused();
        };
        WorkflowContext& context = harness.context();
        QVERIFY(!workflow.run(context));
        QCOMPARE(marks(harness.status), (QStringList { "1:D", "1:E", "2:D", "2:O" }));
        const auto packets = harness.scales->packetsCopy();
        // Packet 0 is the connect; packet 1 must be the disconnect, so a refused scale is let go
        // with no read in between.
        QVERIFY(packets.size() >= 2);
        QCOMPARE(packets.at(1).command, quint8(0x0E));
        QCOMPARE(packets.at(1).address, quint16(2));
        // The disconnect carries the same BCD serial number as the connect.
        QCOMPARE(packets.at(1).data.left(4), IntToBcd(1001, 8));
        const qsizetype at = harness.status.lines.indexOf(QStringLiteral("sNoAssignPLUFile /work/gone.TXP"));
        QVERIFY(at > 0);
        // The line after the refusal is row 2's rule: the disconnect of a refused scale adds no
        // status line of its own.
        QCOMPARE(harness.status.lines.at(at + 1), rule());
    }

    void capabilityReadTellsTheScaleReadLast_data()
    {
        QTest::addColumn<bool>("reads");
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<QString>("line");
        // With the read answered, the scale kind becomes "LP" and a line names its PLU type; when
        // it fails, the kind stays "LS" and sCommunicateError is shown.
        QTest::newRow("no-limit LP scale") << true << QByteArray("LP") << "Scale PLU Type: No Limit";
        QTest::newRow("read fails") << false << QByteArray("LS") << "sCommunicateError";
    }
    void capabilityReadTellsTheScaleReadLast()
    {
        QFETCH(bool, reads);
        QFETCH(QByteArray, model);
        QFETCH(QString, line);
        WorkflowHarness harness;
        // The 256-byte block the fake scale returns for its capability read.
        QByteArray reply(256, '\0');
        reply.replace(1, 6, "LB1.00");
        reply[8] = 'P';
        harness.scales->scales[1001] = { true, reads, true, reply };
        ScaleLoopOptions options;
        options.readCapabilities = true;
        ProbeWorkflow workflow(listOf({ { 1, scaleRow("A", true, "a", "1001") } }), options);
        // Steps that send nothing make the capability read the only read, so its outcome alone
        // decides the run's result.
        workflow.steps = [](SessionContext&, const ScaleVisit&) { return StepResult::success(); };
        WorkflowContext& context = harness.context();
        // A failed capability read fails the run, as a failed step would.
        QCOMPARE(workflow.run(context), reads);
        QVERIFY2(harness.status.lines.contains(line), qPrintable(harness.status.lines.join(QLatin1Char('|'))));
        QCOMPARE(harness.capabilities.scaleKind, model);
    }

    void startTimeLinesOfTheTransfers()
    {
        WorkflowHarness harness;
        // A scale with the short serial number 7 sits at row 3; rows before it are skipped.
        harness.scales->scales[7] = {};
        ScaleLoopOptions options;
        options.startTimeLines = true;
        options.footerKey = "sLastDownloadData";
        ProbeWorkflow workflow(listOf({ { 3, scaleRow("A", true, "a", "7") } }), options);
        WorkflowContext& context = harness.context();
        QVERIFY(workflow.run(context));
        const QStringList lines = harness.status.lines;
        const qsizetype at = lines.indexOf(QStringLiteral("sSerialNo7"));
        // With startTimeLines, two blank lines and the start time from the harness's fixed clock
        // come between the serial number and the connect.
        QCOMPARE(lines.mid(at, 5), (QStringList { "sSerialNo7", "", "", "sStartAt2026-03-04 05:06:07", "sConnect..." }));
        // footerKey names the run's single footer.
        QCOMPARE(harness.status.footers, QStringList { "sLastDownloadData" });
    }

    void exceptionInTheStepsMarksTheScaleAndGoesOn()
    {
        WorkflowHarness harness;
        harness.scales->scales[1001] = {};
        harness.scales->scales[1002] = {};
        ProbeWorkflow workflow(listOf({ { 1, scaleRow("A", true, "a", "1001") }, { 2, scaleRow("B", true, "b", "1002") } }),
                               ScaleLoopOptions {});
        workflow.steps = [](SessionContext&, const ScaleVisit& visit) {
            if (visit.Row == 1)
                throw std::runtime_error("PLU.TXP(12): bad price");
            return StepResult::success();
        };
        WorkflowContext& context = harness.context();
        QVERIFY(!workflow.run(context));
        QCOMPARE(marks(harness.status), (QStringList { "1:D", "1:E", "2:D", "2:O" }));
        QVERIFY(harness.status.lines.contains(QStringLiteral("PLU.TXP(12): bad price")));
        int disconnects = 0;
        for (const auto& packet : harness.scales->packetsCopy())
            disconnects += packet.command == 0x0E && packet.address == 2 && packet.data.left(4) == IntToBcd(1001, 8);
        QCOMPARE(disconnects, 1);
    }

    void fatalStepEndsTheRun()
    {
        WorkflowHarness harness;
        harness.scales->scales[1001] = {};
        harness.scales->scales[1002] = {};
        ProbeWorkflow workflow(listOf({ { 1, scaleRow("A", true, "a", "1001") }, { 2, scaleRow("B", true, "b", "1002") } }),
                               ScaleLoopOptions {});
        // Unlike a refusal, a fatal result ends the run after its scale: row 2 gets no mark.
        workflow.steps = [](SessionContext&, const ScaleVisit&) { return StepResult::fatal("sNoAssignPLUFile"); };
        WorkflowContext& context = harness.context();
        QVERIFY(!workflow.run(context));
        QCOMPARE(marks(harness.status, true), (QStringList { "1:D", "1:E" }));
        // The fatal result's key is the run's last line; the footer is still written once.
        QCOMPARE(harness.status.lines.last(), QStringLiteral("sNoAssignPLUFile"));
        QVERIFY(workflow.summary().Ended);
        QCOMPARE(harness.status.footers.size(), 1);
    }

    void serialPortOpensOnlyForSerialRowsTheRunTakes_data()
    {
        QTest::addColumn<QByteArray>("unselected");
        QTest::addColumn<QByteArray>("selected1");
        QTest::addColumn<QByteArray>("selected2");
        QTest::addColumn<int>("opens");
        // The port opens once for all taken rows with a valid serial number, never for IP rows,
        // unselected rows or an invalid number.
        QTest::newRow("two serial scales: one open") << QByteArray() << QByteArray("1001") << QByteArray("1002") << 1;
        QTest::newRow("serial and IP: one open") << QByteArray() << QByteArray("1001") << QByteArray("127.0.34.2") << 1;
        QTest::newRow("IP only: never") << QByteArray() << QByteArray("127.0.34.2") << QByteArray("127.0.34.3") << 0;
        QTest::newRow("a serial row the run does not take") << QByteArray("1003") << QByteArray("127.0.34.2") << QByteArray() << 0;
        QTest::newRow("an invalid serial number") << QByteArray() << QByteArray("127.0.34.2") << QByteArray("12AB") << 0;
    }
    void serialPortOpensOnlyForSerialRowsTheRunTakes()
    {
        QFETCH(QByteArray, unselected);
        QFETCH(QByteArray, selected1);
        QFETCH(QByteArray, selected2);
        QFETCH(int, opens);
        WorkflowHarness harness;
        harness.scales->scales[1001] = {};
        harness.scales->scales[1002] = {};
        ProbeWorkflow workflow(listOf({ { 1, scaleRow("A", false, "a", unselected.constData()) },
                                        { 2, scaleRow("B", true, "b", selected1.constData()) },
                                        { 3, scaleRow("C", true, "c", selected2.constData()) } }),
                               ScaleLoopOptions {});
        WorkflowContext& context = harness.context();
        workflow.run(context);
        QCOMPARE(harness.scales->opensCount(), opens);
        // In the first two cases row 2 is a modelled scale, which must end "O" through the opened
        // port.
        if (selected1 == "1001")
            QCOMPARE(harness.status.stateOf(2), 'O');
        // Whether or not it opened, the link is closed after the run.
        QVERIFY(!harness.link->isActive());
    }

    void portThatCannotOpenIsReported()
    {
        WorkflowHarness harness;
        harness.link = std::make_unique<TPBusComm>(std::make_unique<FailingLine>());
        ProbeWorkflow workflow(listOf({ { 1, scaleRow("A", true, "a", "1001") } }), ScaleLoopOptions {});
        WorkflowContext& context = harness.context();
        QVERIFY(!workflow.run(context));
        // The only line names the port with the LinkError's text; no row is marked.
        QCOMPARE(harness.status.lines, QStringList { "sOpenPortError COM2: port busy" });
        QVERIFY(harness.status.rowStates.isEmpty());
        // A run whose port fails still writes its footer, and its summary says the link never
        // opened.
        QCOMPARE(harness.status.footers.size(), 1);
        QVERIFY(!workflow.summary().LinkOpened);
    }

    void nothingSelectedIsSaid()
    {
        WorkflowHarness harness;
        ScaleLoopOptions options;
        // With this option, a run that takes no row shows sCheckSelectionIpSn as its one line and
        // as a message through the harness's interaction.
        options.warnWhenNothingTaken = true;
        ProbeWorkflow workflow(listOf({ { 1, scaleRow("A", false, "a", "1001") } }), options);
        WorkflowContext& context = harness.context();
        QVERIFY(!workflow.run(context));
        QCOMPARE(harness.status.lines, QStringList { "sCheckSelectionIpSn" });
        QCOMPARE(harness.interaction.messages, QStringList { "sCheckSelectionIpSn" });
    }

    void declinedRunTouchesNothing()
    {
        WorkflowHarness harness;
        harness.scales->scales[1001] = {};
        ProbeWorkflow workflow(listOf({ { 1, scaleRow("A", true, "a", "1001") } }), ScaleLoopOptions {});
        workflow.proceed = false;
        WorkflowContext& context = harness.context();
        QVERIFY(!workflow.run(context));
        QVERIFY(harness.scales->packetsCopy().isEmpty());
        QCOMPARE(harness.scales->opensCount(), 0);
        QVERIFY(harness.status.rowStates.isEmpty());
        // A declined run writes no footer and no day's log, unlike a run that fails later.
        QVERIFY(harness.status.footers.isEmpty());
        QCOMPARE(harness.status.dayLogWrites, 0);
    }

private:
    // A line whose scale refuses every frame, or whose port fails at the first write.
    class MisbehavingLine : public FakeScaleLine
    {
    public:
        // Gets its own FakeScaleState, so the harness's scales are not touched through this line.
        explicit MisbehavingLine(bool unplugged) : FakeScaleLine(std::make_shared<FakeScaleState>()), FUnplugged(unplugged) {}
        void send(QByteArrayView) override
        {
            // An unplugged port throws at every write; the LinkError's text becomes the reason
            // after "port: ".
            if (FUnplugged)
                throw LinkError(QStringLiteral("serial port COM2: device removed"));
            // Keeps one byte to answer the frame with, which the link reports as a refusal.
            FRefusal = QByteArray(1, '\x55');
        }
        WaitResult receive(QByteArray& chunk, int, const StopCheck& stopped) override
        {
            // A stop is checked first, so a requested stop ends the wait even while an answer is
            // pending.
            if (stopped())
                return WaitResult::Stopped;
            // With nothing pending (nothing sent yet, or the unplugged case) the wait times out.
            if (FRefusal.isEmpty())
                return WaitResult::TimedOut;
            // The exchange hands over the answer and empties it, so each frame gets exactly one
            // answer.
            chunk = std::exchange(FRefusal, QByteArray());
            return WaitResult::Received;
        }

    private:
        bool FUnplugged;
        QByteArray FRefusal;
    };

    class FailingLine : public FakeScaleLine
    {
    public:
        FailingLine() : FakeScaleLine(std::make_shared<FakeScaleState>()) {}
        // Every open throws, so the run fails before any frame is sent.
        void open(const QString&) override { throw LinkError(QStringLiteral("port busy")); }
    };
};

// Runs the tests without a GUI application, with the event loop that QSignalSpy waits need.
QTEST_GUILESS_MAIN(TestScaleWorkflow)
#include "tst_scaleworkflow.moc"
