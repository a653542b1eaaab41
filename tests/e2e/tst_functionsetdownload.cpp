/*
 * Runs FunctionSetDownloadWorkflow in-process against nodes of a SimulatedNetwork, reached through
 * a TPBusComm over a SimulatedDatagramLink. The Run fixture sets up a temporary home with
 * SYSTEM.CFG and a saved barcode set, reads the run settings from it and hands every recorder to a
 * WorkflowContext whose clock returns Moment. Each test adds nodes and may make one node fail a
 * chosen command and address. It then runs the workflow and compares what the nodes stored, and
 * the status lines, with blocks that FunctionBlock and ExtendedBarcodes build from the same
 * settings.
 */
#include "RecordingInteraction.h"
#include "RecordingStatusSink.h"
#include "SimulatedNetwork.h"
#include "TempHome.h"
#include "WorkflowHarness.h"

#include "config/LanguageTable.h"
#include "config/SystemSettings.h"
#include "function/BarcodeElementTable.h"
#include "function/BarcodeSetFile.h"
#include "function/ExtendedBarcodes.h"
#include "function/FunctionBlock.h"
#include "function/FunctionSetDownloadWorkflow.h"
#include "workflow/RunSettings.h"
#include "workflow/WorkflowContext.h"

#include <QDir>
#include <QTest>

// "Download SetFun" in the test's own process against simulated scales reached over UDP: each
// scale gets the function block built for it and the two extended barcode blocks; a barcode
// that fails its check stops the run before any scale is touched, and a write that fails is
// never reported "O".
namespace {

// The fixed clock goes both to the WorkflowContext and to buildPacket, so the time written into
// the scale's block and the time in the expected block are equal.
const QDateTime Moment(QDate(2026, 3, 4), QTime(5, 6, 7));
// FUNCTION.USR is one control packet (command 0x0E) at address 20.
constexpr quint8 FunctionWriteCommand = 0x0E;
constexpr int FunctionWriteAddress = 20;

// Builds ExtendedBarcodes::Count records numbered from 101. Only the first (caller's format) and
// the tenth get a format; indexing records[9] needs Count of at least 10.
QList<ExtendedBarcodeRecord> barcodes(const QByteArray& firstFormat)
{
    QList<ExtendedBarcodeRecord> records;
    for (int k = 0; k < ExtendedBarcodes::Count; ++k)
        records.append({ 101 + k, 13, {}, 0 });
    records[0].barcodeFormat = firstFormat;
    records[9].barcodeFormat = "2DDIIIIPPPPUC";
    return records;
}

// Members are built in declaration order, so the network exists before the link that is made from
// it, and the link is destroyed first.
struct Run {
    SimulatedNetwork network;
    TempHome home;
    TPBusComm link { nullptr, std::make_unique<SimulatedDatagramLink>(network) };
    RecordingStatusSink status;
    ProgressModel progress;
    RecordingInteraction interaction;
    StopToken stop;
    ScaleCapabilities capabilities;
    RunSettings settings;

    // The default first format is the one expectedBarcodeBlocks encodes; any other format only
    // suits tests that never compare barcode blocks.
    explicit Run(const QByteArray& firstFormat = "21IIIIIPPPPPC")
    {
        // The second scale's address has its own section with another AD value, so its function
        // block differs from the first scale's, which uses [Default].
        home.write(QStringLiteral("SYSTEM.CFG"), "[Default]\r\nAD value=12345\r\n[127.0.0.3]\r\nAD value=23456\r\n");
        QString error;
        // qFatal ends the whole test binary, not just this test, when the barcode set cannot be
        // saved.
        if (!BarcodeSetFile::save(BarcodeSetFile::path(home.path()), barcodes(firstFormat), &error))
            qFatal("%s", qPrintable(error));
        settings = RunSettings::read(home.path(), SystemSettings());
        // A one-unit retry delay keeps the silent-fault rows from waiting long for answers that
        // never come.
        settings.link.RetryDelay = 1;
        settings.sessions = 1;
    }
    bool run(FunctionSetDownloadWorkflow& workflow)
    {
        WorkflowContext context(link, status, progress, interaction, stop, capabilities, settings, [] { return Moment; });
        return workflow.run(context);
    }
    QByteArray expectedBlock(const QByteArray& section) const
    {
        // The device keeps only the block, so the expected value is cut out of the packet at
        // DataOffset for BlockSize bytes.
        return FunctionBlock::buildPacket(*settings.system, section, false, Moment, settings.customBarcode)
            .mid(FunctionBlock::DataOffset, FunctionBlock::BlockSize);
    }
    std::array<QByteArray, 2> expectedBarcodeBlocks() const
    {
        const BarcodeElementTable table = BarcodeElementTable::fromSettings(*settings.system);
        // Always encodes the default first format, so it matches only when Run was built with the
        // default.
        return ExtendedBarcodes::encodeBlocks(ExtendedBarcodes::BuildExtendedElements(barcodes("21IIIIIPPPPPC"), table), table);
    }
    QString text() const { return status.Lines().join(u'\n'); }
};

ScaleListSnapshot twoScales()
{
    ScaleListSnapshot list;
    list.Rows[0] = scaleRow("Deli", true, "A", "127.0.0.2");
    list.Rows[1] = scaleRow("Deli", true, "B", "127.0.0.3");
    return list;
}

QByteArray blockAt(const SimulatedNetwork::Node& node, quint8 command, quint16 address)
{
    // Blocks are keyed by command in the high 16 bits and address in the low 16: command 91,
    // address 256 gives 0x5B0100.
    return node.device.data().blocks.value(quint32(command) << 16 | address);
}

} // namespace

class TestFunctionSetDownload : public QObject
{
    Q_OBJECT

private slots:
    void everyScaleGetsItsBlockAndTheBarcodes()
    {
        Run run;
        SimulatedNetwork::Node& a = run.network.add("127.0.0.2");
        SimulatedNetwork::Node& b = run.network.add("127.0.0.3");
        FunctionSetDownloadWorkflow workflow(twoScales());
        QVERIFY(run.run(workflow));

        QVERIFY(workflow.summary().allDone());
        const auto barcodes = run.expectedBarcodeBlocks();
        // Makes sure the barcode blocks hold data, so that the comparisons below can show a write
        // really happened.
        QVERIFY(barcodes[0] != QByteArray(256, '\0'));
        QVERIFY(barcodes[1] != QByteArray(256, '\0'));
        // The second scale has a section of its own.
        for (const auto& [node, section] : { std::pair { &a, QByteArray("Default") }, std::pair { &b, QByteArray("127.0.0.3") } }) {
            QCOMPARE(node->device.data().functionBlock, run.expectedBlock(section));
            QCOMPARE(blockAt(*node, 90, 0), barcodes[0]);
            QCOMPARE(blockAt(*node, 91, 256), barcodes[1]);
        }
        // Proves the per-address section changed the second scale's block.
        QVERIFY(a.device.data().functionBlock != b.device.data().functionBlock);
        // One "Download Function set" line for each of the two scales.
        QCOMPARE(run.text().count(GetLangText("sDownload") + QStringLiteral(" Function set")), 2);
        QVERIFY(run.text().contains(GetLangText("sLastDownloadData")));
    }

    // Four faults on the first scale: the function block write (0x0E at 20) left unanswered or
    // refused, the first barcode block (90 at 0) refused, and the second (91 at 256) left
    // unanswered.
    void aFailedWriteIsNeverDone_data()
    {
        QTest::addColumn<quint8>("command");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("fault");
        QTest::newRow("function block unanswered") << FunctionWriteCommand << FunctionWriteAddress << int(SimulatedNetwork::Fault::Silent);
        QTest::newRow("function block refused") << FunctionWriteCommand << FunctionWriteAddress << int(SimulatedNetwork::Fault::Refused);
        QTest::newRow("first barcode block refused") << quint8(90) << 0 << int(SimulatedNetwork::Fault::Refused);
        QTest::newRow("second barcode block unanswered") << quint8(91) << 256 << int(SimulatedNetwork::Fault::Silent);
    }
    void aFailedWriteIsNeverDone()
    {
        QFETCH(quint8, command);
        QFETCH(int, address);
        QFETCH(int, fault);
        Run run;
        SimulatedNetwork::Node& a = run.network.add("127.0.0.2");
        a.faultCommand = command;
        a.faultAddress = address;
        // The fault travels through the data table as an int and is cast back to the enum here.
        a.fault = static_cast<SimulatedNetwork::Fault>(fault);
        SimulatedNetwork::Node& b = run.network.add("127.0.0.3");
        FunctionSetDownloadWorkflow workflow(twoScales());
        QVERIFY(!run.run(workflow));

        // Row 1 is node a, the one carrying the fault.
        QCOMPARE(run.status.stateOf(1), 'E');
        QVERIFY(run.text().contains(GetLangText("sCommunicateError")));
        // The next scale is served all the same.
        QCOMPARE(run.status.stateOf(2), 'O');
        QCOMPARE(b.device.data().functionBlock, run.expectedBlock("127.0.0.3"));
    }

    void aBarcodeThatFailsItsCheckTouchesNoScale()
    {
        // This format fails the barcode check, so the run must stop before any packet is sent.
        Run run("2WWWWWWWPPPPC");
        SimulatedNetwork::Node& a = run.network.add("127.0.0.2");
        FunctionSetDownloadWorkflow workflow(twoScales());
        QVERIFY(!run.run(workflow));

        QVERIFY(a.commands.isEmpty());
        // '\0' means no state was ever recorded for row 1.
        QCOMPARE(run.status.stateOf(1), '\0');
        // The message names the record number and its format; the status text is printed if it
        // does not.
        QVERIFY2(run.text().contains(QStringLiteral("101 \"2WWWWWWWPPPPC\"")), qPrintable(run.text()));
    }

    void aFunctionFileThatCannotBeWrittenIsNeverDone()
    {
        Run run;
        // A directory named FUNCTION.USR in the home makes writing that file fail.
        QVERIFY(QDir(run.home.path()).mkdir(QStringLiteral("FUNCTION.USR")));
        SimulatedNetwork::Node& a = run.network.add("127.0.0.2");
        FunctionSetDownloadWorkflow workflow(twoScales());
        QVERIFY(!run.run(workflow));

        QCOMPARE(run.status.stateOf(1), 'E');
        // Connected and read, never written to.
        QVERIFY(a.device.data().functionBlock == ScaleDevice(ScaleConfig()).data().functionBlock);
        QVERIFY(a.device.data().blocks.isEmpty());
        QVERIFY(run.text().contains(QStringLiteral("FUNCTION.USR")));
    }
};

QTEST_GUILESS_MAIN(TestFunctionSetDownload)
#include "tst_functionsetdownload.moc"
