/*
 * Runs UploadParameterWorkflow in the test's process over a simulated UDP network and checks the
 * per-row states, the status lines, the hex file and SYSTEM.CFG. Run bundles everything a
 * WorkflowContext needs, with a home whose SYSTEM.CFG starts as KeptSettings. Each test adds nodes
 * to the network, builds the workflow from a list of rows and calls run once. The blocks the nodes
 * hold come from known [Default] keys, so the keys that reach SYSTEM.CFG show which block was
 * read.
 */
#include "RecordingInteraction.h"
#include "RecordingStatusSink.h"
#include "SimulatedNetwork.h"
#include "TempHome.h"
#include "TestFiles.h"
#include "WorkflowHarness.h"

#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "function/FunctionBlock.h"
#include "function/UploadParameterWorkflow.h"
#include "link/ScalePacket.h"
#include "workflow/WorkflowContext.h"

#include <QDir>
#include <QTest>

#include <memory>

// "Upload Parameter" in the test's own process against simulated scales reached over UDP: the
// block each scale holds ends in section "Default" of SYSTEM.CFG, a read that fails ends the run
// with nothing written, and a SYSTEM.CFG that cannot be written never shows "O".
namespace {

// The block of a scale whose settings are the given keys of [Default].
QByteArray blockOf(const QByteArray& defaultKeys)
{
    TempHome home;
    home.write(QStringLiteral("SYSTEM.CFG"), "[Default]\r\n" + defaultKeys);
    SystemSettings settings = SystemSettings::read(home.path(), nullptr);
    // The packet is built with a fixed timestamp and an empty custom barcode, so the same keys
    // always give the same bytes.
    return FunctionBlock::buildPacket(settings, "Default", false, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)), TCustomBarcode())
        .mid(FunctionBlock::DataOffset, FunctionBlock::BlockSize);
}

// The two blocks differ in both keys, so the test can tell which scale's block was kept.
const QByteArray BlockA = blockOf("AD value=12345\r\nServer IP=10.1.2.3\r\n");
const QByteArray BlockB = blockOf("AD value=23456\r\nServer IP=10.9.8.7\r\n");
// SYSTEM.CFG before a run; after a failed run it must still be exactly this.
const QByteArray KeptSettings = "[Default]\r\nAD value=777\r\n";

// A run over the simulated scales with one session, the program folder a home of its own.
struct Run {
    SimulatedNetwork network;
    TempHome home;
    // The link sends its datagrams through the simulated network instead of sockets, so every
    // scale lives in this process.
    TPBusComm link { nullptr, std::make_unique<SimulatedDatagramLink>(network) };
    RecordingStatusSink status;
    ProgressModel progress;
    RecordingInteraction interaction;
    StopToken stop;
    ScaleCapabilities capabilities;
    RunSettings settings;

    Run()
    {
        home.write(QStringLiteral("SYSTEM.CFG"), KeptSettings);
        settings.programFolder = home.path();
        settings.workDirectory = home.path();
        // The smallest retry delay keeps retries against a silent or refusing node quick.
        settings.link.RetryDelay = 1;
        settings.sessions = 1;
    }
    bool run(UploadParameterWorkflow& workflow)
    {
        // A context is built for each run; its clock is fixed, so any time the workflow uses is
        // the same on every run.
        WorkflowContext context(link, status, progress, interaction, stop, capabilities, settings,
                                [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); });
        return workflow.run(context);
    }
    QByteArray defaultKey(const char* key) const
    {
        return IniFile(home.file(QStringLiteral("SYSTEM.CFG"))).readString("Default", key);
    }
};

// A scale config whose function block is the given one; everything else keeps its defaults.
ScaleConfig holding(const QByteArray& block)
{
    ScaleConfig config;
    config.functionBlock = block;
    return config;
}

// Rows fill the snapshot's slots from the first on, in the order given; the status rows 1, 2, 3
// the tests check follow this order.
ScaleListSnapshot listOf(const QList<ScaleRow>& rows)
{
    ScaleListSnapshot list;
    for (qsizetype i = 0; i < rows.size(); ++i)
        list.Rows[static_cast<size_t>(i)] = rows.at(i);
    return list;
}

} // namespace

class TestUploadParameterWorkflow : public QObject
{
    Q_OBJECT

private slots:
    void everyScaleIsReadAndTheLastOneStays()
    {
        Run run;
        run.network.add("127.0.0.2", holding(BlockA));
        run.network.add("127.0.0.3", holding(BlockB));
        // The third row is not selected, so its node must receive no command at all and its state
        // must be 'S'.
        SimulatedNetwork::Node& skipped = run.network.add("127.0.0.4", holding(BlockA));
        UploadParameterWorkflow workflow(listOf({ scaleRow("Deli", true, "A", "127.0.0.2"), scaleRow("Deli", true, "B", "127.0.0.3"),
                                                  scaleRow("Deli", false, "C", "127.0.0.4") }));
        QVERIFY(run.run(workflow));

        QVERIFY(workflow.summary().allDone());
        QCOMPARE(run.status.stateOf(1), 'O');
        QCOMPARE(run.status.stateOf(2), 'O');
        QCOMPARE(run.status.stateOf(3), 'S');
        QVERIFY(skipped.commands.isEmpty());
        // Only the two selected scales write an upload line.
        QCOMPARE(run.status.Lines().join(u'\n').count(QStringLiteral("UpLoad Parameter")), 2);
        QVERIFY(run.status.footers.join(u'\n').contains(GetLangText("sLastUploadAccount")));
        // The block read last is the one kept, in the file and as the keys of "Default".
        QCOMPARE(run.home.read(QStringLiteral("UpLoadParameter.hex")), BlockB);
        QCOMPARE(run.defaultKey("AD value"), QByteArray("23456"));
        QCOMPARE(run.defaultKey("Server IP"), QByteArray("10.9.8.7"));
        QVERIFY(workflow.uploadedBarcode().has_value());
    }

    void aFailedReadEndsTheRunWithNothingWritten_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("silent") << int(SimulatedNetwork::Fault::Silent);
        QTest::newRow("refused") << int(SimulatedNetwork::Fault::Refused);
    }
    void aFailedReadEndsTheRunWithNothingWritten()
    {
        QFETCH(int, fault);
        Run run;
        SimulatedNetwork::Node& first = run.network.add("127.0.0.2", holding(BlockA));
        // The first node fails on command 0x6C, either staying silent or refusing, depending on
        // the data row.
        first.faultCommand = 0x6C;
        first.fault = static_cast<SimulatedNetwork::Fault>(fault);
        SimulatedNetwork::Node& second = run.network.add("127.0.0.3", holding(BlockB));
        UploadParameterWorkflow workflow(listOf({ scaleRow("Deli", true, "A", "127.0.0.2"), scaleRow("Deli", true, "B", "127.0.0.3") }));
        QVERIFY(!run.run(workflow));

        QCOMPARE(run.status.stateOf(1), 'E');
        QVERIFY(run.status.Lines().join(u'\n').contains(GetLangText("sCommunicateError")));
        // The second node never receives 0x6C, so the run stops after the first failure.
        QCOMPARE(second.commands.value(0x6C), 0);
        // The second row is only required not to report 'O'.
        QVERIFY(run.status.stateOf(2) != 'O');
        QVERIFY(!workflow.summary().allDone());
        // Compared byte for byte, so even a rewrite with the same keys would fail.
        QCOMPARE(run.home.read(QStringLiteral("SYSTEM.CFG")), KeptSettings);
        QVERIFY(!QFile::exists(run.home.file(QStringLiteral("UpLoadParameter.hex"))));
        QVERIFY(!workflow.uploadedBarcode());
    }

    void settingsThatCannotBeWrittenAreNeverReportedDone()
    {
        Run run;
        QFile::remove(run.home.file(QStringLiteral("SYSTEM.CFG")));
        // A directory named SYSTEM.CFG makes writing the file fail while reading the scales still
        // works.
        QVERIFY(QDir(run.home.path()).mkdir(QStringLiteral("SYSTEM.CFG")));
        run.network.add("127.0.0.2", holding(BlockA));
        run.network.add("127.0.0.3", holding(BlockB));
        UploadParameterWorkflow workflow(listOf({ scaleRow("Deli", true, "A", "127.0.0.2"), scaleRow("Deli", true, "B", "127.0.0.3") }));
        QVERIFY(!run.run(workflow));

        QCOMPARE(run.status.stateOf(1), 'E');
        QCOMPARE(run.status.stateOf(2), 'E');
        QVERIFY(!run.status.Lines().join(u'\n').contains(GetLangText("sOK")));
        // Each of the two scales gets its own write error line.
        QCOMPARE(run.status.Lines().join(u'\n').count(GetLangText("sFileWriteError")), 2);
        QVERIFY(!workflow.uploadedBarcode());
    }
};

QTEST_GUILESS_MAIN(TestUploadParameterWorkflow)
#include "tst_uploadparameterworkflow.moc"
