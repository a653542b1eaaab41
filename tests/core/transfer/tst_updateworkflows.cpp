/*
 * Runs UpdatePluWorkflow and UpdatePriceWorkflow against six fake IP scales in a WorkflowHarness.
 * The main PLU file holds 40 items, and an update file gives each item a new price. Each run must
 * leave every scale in state 'O' with the same count of record packets. It must also have more
 * than one session active at once, and it must leave the main file merged with the update.
 */
#include "TempHome.h"
#include "TestImageSettings.h"
#include "WorkflowHarness.h"

#include "images/UpdateFile.h"
#include "transfer/UpdatePluWorkflow.h"
#include "transfer/UpdatePriceWorkflow.h"

#include <QTest>

// Update PLU and Update price with many IP scales served in parallel sessions: every scale gets
// the same records, the update file is read and merged into its main file once for the run, and
// the scales overlap.
namespace {

constexpr int Scales = 6;

QByteArray ipOf(int row)
{
    return "10.0.8." + QByteArray::number(row);
}

// Builds one tab-separated PLU line ending in CR LF. The LF code fills the first and third fields
// and the price fills the sixth; the other fields are fixed.
QByteArray txpLine(int lfCode, int price)
{
    return QByteArray::number(lfCode) + "\tItem\t" + QByteArray::number(lfCode) + "\t0\t7\t" + QByteArray::number(price)
        + "\t4\t21\t0\t0\t0\t0\t0\t0\t0\t0\t64\t0\t0\r\n";
}

// Counts the packets the fake network saw for one host whose command and address both match.
int recordsTo(WorkflowHarness& harness, const QByteArray& host, quint8 command, quint16 address)
{
    int count = 0;
    for (const auto& packet : harness.network->packetsTo(host))
        count += packet.command == command && packet.address == address ? 1 : 0;
    return count;
}

} // namespace

class TestUpdateWorkflows : public QObject
{
    Q_OBJECT
private slots:
    void everySessionSendsTheSameRecords_data()
    {
        QTest::addColumn<bool>("prices");
        QTest::newRow("Update PLU") << false;
        QTest::newRow("Update price") << true;
    }
    void everySessionSendsTheSameRecords()
    {
        QFETCH(bool, prices);
        TempHome home;
        QByteArray main;
        QByteArray update;
        // Main prices are all 100. The update sets item i to 500 + i, so item 40 becomes 540.
        for (int i = 1; i <= 40; ++i) {
            main += txpLine(i, 100);
            update += txpLine(i, 500 + i);
        }
        home.write("shop.TXP", main);
        home.write("shop.TXU", update);
        WorkflowHarness harness;
        harness.settings.sessions = Scales;
        harness.settings.programFolder = home.path();
        harness.settings.workDirectory = home.path();
        ScaleListSnapshot list;
        for (int row = 1; row <= Scales; ++row) {
            // A 2 ms delay on each reply keeps sessions busy long enough to overlap.
            harness.network->scales[ipOf(row)].replyDelayMs = 2;
            list.Rows[row - 1] = scaleRow("D", true, "L", ipOf(row).constData());
        }
        // Only row 1 names the update file.
        list.Rows[0].setCell(ScaleListLayout::ColUpdateFile, "shop.TXU");
        const ImageSettings settings = englishImageSettings(home.path());
        std::unique_ptr<ScaleWorkflow> workflow;
        if (prices)
            workflow = std::make_unique<UpdatePriceWorkflow>(list, settings);
        else
            workflow = std::make_unique<UpdatePluWorkflow>(list, settings);
        QVERIFY2(workflow->run(harness.context()), qPrintable(harness.status.Lines().join(QLatin1Char('\n'))));
        for (int row = 1; row <= Scales; ++row) {
            QCOMPARE(harness.status.stateOf(row), 'O');
            // The same count on every scale shows each session got the full set. That is 2 packets
            // of command 14 at address 6 for prices, or 10 of command 11 at address 0 for PLUs.
            if (prices)
                QCOMPARE(recordsTo(harness, ipOf(row), 14, 6), 2);
            else
                QCOMPARE(recordsTo(harness, ipOf(row), 11, 0), 10);
        }
        // most() must exceed 1, which the test takes to show the sessions overlapped.
        QVERIFY(harness.network->most() > 1);
        // Merged once: the main file holds each PLU once, with the new price.
        const UpdateFile::Content merged = UpdateFile::read(home.file(QStringLiteral("shop.TXP")), settings);
        QCOMPARE(merged.plus.size(), 40);
        // Index 39 is item 40: 500 + 40 = 540, and the 40 entries show no item was added twice.
        QCOMPARE(merged.plus[39].unitPrice, 540);
    }
};

QTEST_GUILESS_MAIN(TestUpdateWorkflows)
#include "tst_updateworkflows.moc"
