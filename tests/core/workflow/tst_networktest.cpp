/*
 * Tests NetworkTestWorkflow, which visits every list row and tests each row holding a usable
 * address. It connects as scale number 1234 and reads one page. Its status lines are written as a
 * UTF-16 report beside the list file. reportPathFor picks the report name from the list name and a
 * work folder. The run writes the report and opens it through the harness interaction. When the
 * report cannot be written, the run shows a message and says so in the status.
 */
#include "TestFiles.h"
#include "WorkflowHarness.h"

#include "link/ScaleNumber.h"
#include "workflow/NetworkTestWorkflow.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// The network test on the per-scale loop: every row with an address, scale number 1234, one page
// read, the report beside the list file.
namespace {

// Tells through hasMark whether the file starts with FF FE. It skips the first two bytes either
// way and decodes the rest as UTF-16; halving the size drops an odd last byte.
QString readUtf16(const QString& path, bool* hasMark)
{
    const QByteArray bytes = readFile(path);
    *hasMark = bytes.startsWith("\xFF\xFE");
    const QByteArray body = bytes.mid(2);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(body.constData()), body.size() / 2);
}

} // namespace

class TestNetworkTest : public QObject
{
    Q_OBJECT
private slots:
    void reportIsNamedAfterTheList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("report");
        QTest::newRow("shop.L32") << "/lists/shop.L32" << "/lists/shop.Tst";
        // Only the last extension is replaced with .Tst.
        QTest::newRow("only the last extension") << "/lists/shop.v2.l32" << "/lists/shop.v2.Tst";
        QTest::newRow("no extension") << "/lists/shop" << "/lists/shop.Tst";
        // A dot in a folder name is not taken as an extension.
        QTest::newRow("dotted folder") << "/a.b/shop" << "/a.b/shop.Tst";
        QTest::newRow("position file") << "/lists/table.POS" << "/lists/table.Tst";
        // A list that was never saved gives noname.tst in the work folder, in lower case unlike
        // the other names.
        QTest::newRow("list never saved") << "" << "/work/noname.tst";
    }
    void reportIsNamedAfterTheList()
    {
        QFETCH(QString, list);
        QFETCH(QString, report);
        QCOMPARE(NetworkTestWorkflow::reportPathFor(list, QStringLiteral("/work/")), report);
    }

    void everyRowWithAnAddressIsTestedWith1234()
    {
        QTemporaryDir dir;
        WorkflowHarness harness;
        // The only fake scale sits under DefaultScaleNo, the number the connections are expected
        // to use.
        harness.scales->scales[DefaultScaleNo] = {};
        ScaleListSnapshot list;
        list.FileName = dir.filePath(QStringLiteral("shop.L32"));
        list.Rows[0] = scaleRow("Fruit", false, "LS-1", "1001");
        list.Rows[2] = scaleRow("Meat", true, "LS-3", "55");
        list.Rows[3] = scaleRow("NULL", false, "NULL", "NULL");
        list.Rows[4] = scaleRow("Fish", false, "LS-5", "12AB");
        NetworkTestWorkflow workflow(list, dir.path());
        WorkflowContext& context = harness.context();
        QVERIFY(!workflow.run(context));

        // Rows 1 and 3 hold numbers and are tested. Row 2 is empty, row 4 holds NULL, and row 5's
        // 12AB is not a number, so those three are skipped with 'S'.
        QCOMPARE(harness.status.stateOf(1), 'O');
        QCOMPARE(harness.status.stateOf(2), 'S');
        QCOMPARE(harness.status.stateOf(3), 'O');
        QCOMPARE(harness.status.stateOf(4), 'S');
        QCOMPARE(harness.status.stateOf(5), 'S');
        // Both tested rows connect as 1234, whatever number their address cell holds.
        QCOMPARE(harness.connectedNumbers(), (QList<QByteArray> { IntToBcd(1234, 8), IntToBcd(1234, 8) }));
        for (const auto& packet : harness.scales->packetsCopy()) {
            // The page read at address 3 is 256 zero bytes, and the packet at address 2 starts
            // with 1234 in eight BCD digits.
            if (packet.command == 0x0E && packet.address == 3)
                QCOMPARE(packet.data, QByteArray(256, '\0'));
            if (packet.command == 0x0E && packet.address == 2)
                QCOMPARE(packet.data.left(4), IntToBcd(1234, 8));
        }
        QCOMPARE(harness.status.lines.count(QStringLiteral("sTestOK")), 2);
        // The status ends with two blank lines and the line giving the time of the last test.
        QCOMPARE(harness.status.lines.mid(harness.status.lines.size() - 3),
                 (QStringList { "", "", "sLastTest2026-03-04 05:06:07" }));
        // The network test writes nothing to the day log and sets no footers.
        QCOMPARE(harness.status.dayLogWrites, 0);
        QVERIFY(harness.status.footers.isEmpty());

        const QString report = dir.filePath(QStringLiteral("shop.Tst"));
        QCOMPARE(harness.interaction.openedFiles, QStringList { report });
        bool hasMark = false;
        // The report holds every status line, each ended by CR LF, after the FF FE mark.
        QCOMPARE(readUtf16(report, &hasMark), harness.status.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        QVERIFY(hasMark);
    }

    void reportReplacesAnEarlierOne()
    {
        QTemporaryDir dir;
        const QString report = dir.filePath(QStringLiteral("noname.tst"));
        // The 5000 bytes of 'x' are longer than the new report, so leftover bytes would show if
        // the old file were not cut.
        QVERIFY(writeFile(report, QByteArray(5000, 'x')));
        WorkflowHarness harness;
        // A fake scale with every flag false makes row 1 fail with 'E'.
        harness.scales->scales[DefaultScaleNo] = { false, false, false, {} };
        ScaleListSnapshot list;
        list.Rows[0] = scaleRow("A", false, "a", "1001");
        NetworkTestWorkflow workflow(list, dir.path());
        WorkflowContext& context = harness.context();
        QVERIFY(!workflow.run(context));
        QCOMPARE(harness.status.stateOf(1), 'E');
        bool hasMark = false;
        const QString text = readUtf16(report, &hasMark);
        QVERIFY(hasMark);
        QVERIFY(text.contains(QStringLiteral("sConnect...sError\r\n")));
        // No 'x' remaining shows the earlier report was replaced in full.
        QVERIFY(!text.contains(QLatin1Char('x')));
    }

    void reportThatCannotBeWrittenIsSaid()
    {
        QTemporaryDir dir;
        WorkflowHarness harness;
        ScaleListSnapshot list;
        // The folder gone does not exist, so shop.Tst cannot be written there.
        list.FileName = dir.filePath(QStringLiteral("gone/shop.L32"));
        NetworkTestWorkflow workflow(list, dir.path());
        WorkflowContext& context = harness.context();
        // The result is not checked; only the report handling is.
        workflow.run(context);
        QVERIFY(harness.interaction.openedFiles.isEmpty());
        // The failure is shown once as a message, and the last status line names the report file.
        QCOMPARE(harness.interaction.messages.size(), 1);
        QVERIFY(harness.status.lines.last().startsWith(QStringLiteral("sTestReportWriteError ")));
        QVERIFY(harness.status.lines.last().contains(QStringLiteral("shop.Tst")));
    }
};

QTEST_GUILESS_MAIN(TestNetworkTest)
#include "tst_networktest.moc"
