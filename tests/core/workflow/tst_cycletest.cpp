/*
 * Tests CycleTestTable, built from the first 32 rows of a scale list, and CycleTestWorkflow, which
 * polls each slot through the harness's fake scales and reports into a CycleTestMonitor. The table
 * decides which slots hold a scale, whether that scale is reached by IP, and where its cell sits
 * on a four-column grid. The workflow polls the slots for a given number of passes, or until a
 * stop request. It reports each slot's state and status text through the monitor's signals.
 */
#include "WorkflowHarness.h"

#include "link/ScaleNumber.h"
#include "workflow/CycleTestMonitor.h"
#include "workflow/CycleTestWorkflow.h"

#include <QSignalSpy>
#include <QTest>

// The cycle test: the table of rows 1..32 and the polling loop that reports each slot online or
// offline until it is stopped.
class TestCycleTest : public QObject
{
    Q_OBJECT
private slots:
    void tableTakesRowsOneTo32()
    {
        ScaleListSnapshot list;
        list.Rows[0] = scaleRow("", false, "", "10.0.0.25");
        list.Rows[5] = scaleRow("", false, "", "1001");
        list.Rows[6] = scaleRow("", false, "", "NULL");
        list.Rows[31] = scaleRow("", false, "", "1.1.1.1");
        list.Rows[32] = scaleRow("", false, "", "1033");
        const CycleTestTable table = CycleTestTable::fromList(list);
        QCOMPARE(table.Slots[0].ScaleNo, 167772185);
        QVERIFY(table.Slots[0].IsIP);
        QCOMPARE(table.Slots[5].ScaleNo, 1001);
        QVERIFY(!table.Slots[5].IsIP);
        // NULL in the address cell leaves the slot empty.
        QVERIFY(!table.Slots[6].hasScale());
        // This address gives the default scale number rather than its packed value.
        QCOMPARE(table.Slots[31].ScaleNo, DefaultScaleNo);
        QVERIFY(!table.isEmpty());
        // Row 6's serial number 1001 makes anySerial true, while Rows[32], which is row 33, lies
        // outside the table.
        QVERIFY(table.anySerial());
    }

    void scalesOnlyBeyondRow32LeaveTheTableEmpty()
    {
        ScaleListSnapshot list;
        // Rows 33 and 98 lie past row 32, so neither reaches the table, whatever its address.
        list.Rows[32] = scaleRow("", true, "", "10.0.0.33");
        list.Rows[97] = scaleRow("", true, "", "1098");
        const CycleTestTable table = CycleTestTable::fromList(list);
        QVERIFY(table.isEmpty());
        QVERIFY(!table.anySerial());

        WorkflowHarness harness;
        CycleTestMonitor monitor;
        CycleTestWorkflow workflow(table, monitor, 1);
        WorkflowContext& context = harness.context();
        // An empty table fails the run before any packet is sent.
        QVERIFY(!workflow.run(context));
        QCOMPARE(monitor.statusText(), QStringLiteral("sScaleTableEmpty"));
        QVERIFY(harness.scales->packetsCopy().isEmpty());
    }

    void cellsFillFourColumns_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QPoint>("cell");
        QTest::newRow("1") << 1 << QPoint(0, 0);
        QTest::newRow("4") << 4 << QPoint(3, 0);
        QTest::newRow("5") << 5 << QPoint(0, 1);
        // Row r goes to column (r − 1) mod 4 and line (r − 1) / 4. For row 32 that is 31 mod 4 = 3
        // and 31 / 4 = 7.
        QTest::newRow("32") << 32 << QPoint(3, 7);
    }
    void cellsFillFourColumns()
    {
        QFETCH(int, row);
        QFETCH(QPoint, cell);
        QCOMPARE(CycleTestTable::cellOf(row), cell);
    }

    void pollReportsEachSlot()
    {
        WorkflowHarness harness;
        // Scale 1001 answers with the fake's default state, and 1002 has no fake scale. Scales
        // 1003 and 1004 have flags set that the test expects to fail.
        harness.scales->scales[1001] = {};
        harness.scales->scales[1003] = { true, false, true, {} };
        harness.scales->scales[1004] = { true, true, false, {} };
        ScaleListSnapshot list;
        list.Rows[0] = scaleRow("", false, "", "1001");
        list.Rows[1] = scaleRow("", false, "", "1002");
        list.Rows[2] = scaleRow("", false, "", "1003");
        list.Rows[3] = scaleRow("", false, "", "1004");
        CycleTestMonitor monitor;
        QSignalSpy changed(&monitor, &CycleTestMonitor::slotChanged);
        QSignalSpy texts(&monitor, &CycleTestMonitor::statusTextChanged);
        CycleTestWorkflow workflow(CycleTestTable::fromList(list), monitor, 2);
        WorkflowContext& context = harness.context();
        QVERIFY(workflow.run(context));
        QCOMPARE(monitor.passes(), 2);
        // Two passes over four slots give 2 × 4 = 8 slot changes.
        QCOMPARE(changed.size(), 8);
        QCOMPARE(monitor.slotState(0), QChar(u'O'));
        QCOMPARE(monitor.slotState(1), QChar(u'E'));
        QCOMPARE(monitor.slotState(2), QChar(u'E'));
        QCOMPARE(monitor.slotState(3), QChar(u'E'));
        // Slot 4 has no scale and is never reported.
        QCOMPARE(monitor.slotState(4), QChar());
        // The first poll, of 1001, shows a connect text and then a disconnect text.
        QCOMPARE(texts.at(0).at(0).toString(), QStringLiteral("sConnect...1001"));
        QCOMPARE(texts.at(1).at(0).toString(), QStringLiteral("sDisconnect...1001"));
        // The link is opened once for both passes, and it is no longer active after the run.
        QCOMPARE(harness.scales->opensCount(), 1);
        QVERIFY(!harness.link->isActive());
    }

    void stopEndsThePollingWithoutAResultForTheSlotItCut()
    {
        WorkflowHarness harness;
        harness.scales->scales[1001] = {};
        harness.scales->scales[1002] = {};
        // Requests the stop when a packet of command 0x0E at address 1 starts with 1002 in eight
        // BCD digits (four bytes). This cuts the poll of slot 1.
        harness.scales->onPacket = [&harness](const FakeScaleState::Packet& packet) {
            if (packet.command == 0x0E && packet.address == 1 && packet.data.left(4) == IntToBcd(1002, 8))
                harness.stop.request();
        };
        ScaleListSnapshot list;
        list.Rows[0] = scaleRow("", false, "", "1001");
        list.Rows[1] = scaleRow("", false, "", "1002");
        CycleTestMonitor monitor;
        // No pass count is given, and here the stop ends the run.
        CycleTestWorkflow workflow(CycleTestTable::fromList(list), monitor);
        WorkflowContext& context = harness.context();
        QVERIFY(workflow.run(context));
        QCOMPARE(monitor.slotState(0), QChar(u'O'));
        // The cut poll leaves slot 1 unreported, and the first pass never completes.
        QCOMPARE(monitor.slotState(1), QChar());
        QCOMPARE(monitor.passes(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCycleTest)
#include "tst_cycletest.moc"
