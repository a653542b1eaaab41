/*
 * Runs the operator report and security log workflows in this process against SimulatedBus scales,
 * reached through a SimulatedBusLine. Each test fills the simulated scales' sales or security log,
 * builds a scale list with listOf, runs the workflow on the context a Run builds, and then checks
 * the row marks through markOf, the report file, and the status lines the recording sink kept.
 * failAfter makes a scale fault partway through a run. init gives every test its own folder under
 * one temporary directory. initTestCase installs a language table, so the error line the tests
 * look for reads "Communication error!".
 */
#include "RecordingInteraction.h"
#include "RecordingProgressSink.h"
#include "RecordingStatusSink.h"
#include "SimulatedBus.h"
#include "SimulatedBusLine.h"
#include "TestFiles.h"

#include "config/LanguageTable.h"
#include "link/ScalePacket.h"
#include "sales/OperatorReportWorkflow.h"
#include "sales/SecurityLogWorkflow.h"
#include "workflow/WorkflowContext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <tuple>

// "Operator report" and "Upload security log" in the test's own process, over a serial line to
// simulated scales: what each reads, that the scales keep their sales, and how a scale that goes
// silent, refuses a read or a report that cannot be written end the scale "E" and never "O".
namespace {

// Holds every object the WorkflowContext refers to. made is declared last, so it is destroyed
// first, before the sinks, link and settings it uses.
struct Run {
    explicit Run(SimulatedBus& bus, const QString& folder) : link(std::make_unique<SimulatedBusLine>(bus))
    {
        settings.programFolder = folder;
        settings.workDirectory = folder;
        // A retry delay of 1 keeps the silent and refused cases from waiting long between retries.
        settings.link.RetryDelay = 1;
        settings.sessions = 1;
    }
    WorkflowContext& context()
    {
        // The context is built on the first call only, so a test may still change the bus or
        // settings before that. The clock lambda pins "now" to 2026-03-04 05:06:07, so anything
        // the workflow stamps with the time is the same on every run.
        if (!made)
            made = std::make_unique<WorkflowContext>(link, status, progress, interaction, stop, capabilities, settings,
                                                     [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); });
        return *made;
    }
    TPBusComm link;
    RecordingStatusSink status;
    RecordingProgressSink progress;
    RecordingInteraction interaction;
    StopToken stop;
    ScaleCapabilities capabilities;
    RunSettings settings;
    std::unique_ptr<WorkflowContext> made;
};

ScaleConfig model(qint32 serialNo, ScaleConfig::PluClass pluClass, const char* kind)
{
    ScaleConfig config;
    config.serialNo = serialNo;
    config.pluClass = pluClass;
    config.kind = kind;
    return config;
}

// Row i gets addresses[i] as its address, with department "Deli" and mark "Y". The workflow
// numbers rows from 1, so markOf(workflow, 1) is the first address given.
ScaleListSnapshot listOf(const QList<QByteArray>& addresses)
{
    ScaleListSnapshot list;
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        ScaleRow& row = list.Rows[static_cast<size_t>(i)];
        row.setCell(ScaleListLayout::ColDepartment, "Deli");
        row.setCell(ScaleListLayout::ColSelectionMark, "Y");
        row.setCell(ScaleListLayout::ColAddress, addresses.at(i));
    }
    return list;
}

// A sale record with the fields the operator report reads: amount in cents, raw weight in
// grams (unit 4), sale month and day, quantity, clerk; the other bytes are filler.
QByteArray sale(qint64 cents, quint16 grams, int month, int day, int quantity, int clerk)
{
    // Writes the amount as packed BCD in bytes 10 to 14, two digits per byte, starting from the
    // low end. For example, 150 cents gives byte 14 = 0x50 and byte 13 = 0x01, and bytes 10 to 12
    // become 0 as cents reaches zero.
    QByteArray r(128, '\x11');
    for (int i = 14; i >= 10; --i) {
        r[i] = static_cast<char>((cents % 10) | (cents / 10 % 10) << 4);
        cents /= 100;
    }
    r[15] = 4;
    // The weight is little-endian: 250 grams gives 0xFA, 0x00.
    r[16] = static_cast<char>(grams & 0xFF);
    r[17] = static_cast<char>(grams >> 8);
    // Month and day are one BCD byte each: day 15 gives 0x15.
    r[18] = static_cast<char>(month / 10 << 4 | month % 10);
    r[19] = static_cast<char>(day / 10 << 4 | day % 10);
    r[29] = static_cast<char>(quantity);
    r[30] = static_cast<char>(clerk);
    return r;
}

// The security log page with the count byte given and the entries ending at byte 253.
QByteArray logPage(unsigned char count, const QList<QByteArray>& entries)
{
    QByteArray page(256, '\xFF');
    page[103] = static_cast<char>(count);
    // Entries are packed back to back so the last one ends at byte 253. For three entries, at
    // starts at 254 - 18 = 236, and the entries fill 236, 242 and 248 to 253.
    int at = 254 - 6 * static_cast<int>(entries.size());
    for (const QByteArray& entry : entries) {
        page.replace(at, 6, entry);
        at += 6;
    }
    return page;
}

// From the next packet the scale receives on, it answers nothing (silent) or refuses everything.
void failAfter(SimulatedBus::Node& node, quint8 command, quint16 address, FailureMode mode)
{
    // The handler sees each packet the scale accepts. The packet that matches is still accepted;
    // only the packets after it meet the fault, at rate 1.0. node is captured by reference, so the
    // bus must outlive the handler; bus is the first local in each test that uses this.
    node.device.setAcceptedHandler([&node, command, address, mode](const QByteArray& packet) {
        if (ScalePacket::command(packet) == command && ScalePacket::address(packet) == address)
            node.faults.setRate(mode, 1.0);
    });
}

// The row's mark ('O', 'E', ...), '-' for a row the run did not take.
char markOf(const ScaleWorkflow& workflow, int row)
{
    // Results pairs a row number with its mark. The first pair for the row decides.
    for (const auto& result : workflow.summary().Results) {
        if (result.first == row)
            return static_cast<char>(result.second);
    }
    return '-';
}

// Every report starts with this line, even one with no scale read.
const QByteArray Header = "sale time\tClerk id\tQuantity\tWeight\tAmount\r\n";

} // namespace

class TestScaleReports : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;
    // Counts the test runs, so init gives each test function and data row its own numbered folder.
    // Reports from different tests then never mix.
    int FCase = 0;
    QString FFolder;

private slots:
    void initTestCase()
    {
        const QString path = FDir.filePath(QStringLiteral("tessra_en.lng"));
        // The only string in the file is the communication error, so the status line the failure
        // tests look for has fixed text.
        QVERIFY(writeFile(path, "[Strings]\r\nsCommunicateError=Communication error!\r\n"));
        auto table = std::make_shared<LanguageTable>(path, "_en");
        table->FillLanguageDefaults();
        setProcessLanguage(table);
    }
    // Removes the process-wide table, so no later code sees this test's strings.
    void cleanupTestCase() { setProcessLanguage(nullptr); }
    void init()
    {
        // The trailing slash lets the tests append file names such as "OperatorReport.txt"
        // directly.
        FFolder = QDir(FDir.path()).filePath(QString::number(++FCase)) + QLatin1Char('/');
        QVERIFY(QDir().mkpath(FFolder));
    }

    void operatorReportSumsEveryScaleAndLeavesTheSalesOnIt()
    {
        SimulatedBus bus;
        bus.add(model(11, ScaleConfig::PluClass::Plu1024, "LB"));
        bus.add(model(12, ScaleConfig::PluClass::NoLimit, "LP"));
        // Three records: two blocks, the second with an empty slot.
        const QList<QByteArray> first { sale(150, 250, 3, 15, 1, 5), sale(250, 100, 3, 15, 2, 5), sale(1000, 0, 3, 16, 1, 5) };
        const QList<QByteArray> second { sale(99, 10, 3, 15, 1, 7) };
        bus.scale(0).device.data().sales = first;
        bus.scale(1).device.data().sales = second;
        Run run(bus, FFolder);
        OperatorReportWorkflow workflow(listOf({ "11", "12" }));

        QVERIFY(workflow.run(run.context()));

        QCOMPARE(markOf(workflow, 1), 'O');
        QCOMPARE(markOf(workflow, 2), 'O');
        QVERIFY(workflow.reportWritten());
        QCOMPARE(workflow.reportPath(), FFolder + QStringLiteral("OperatorReport.txt"));
        // Clerk 5's two sales on 03-15 share one line: quantity 1 + 2 = 3, weight 250 + 100 = 350
        // grams, and 150 + 250 cents = 4. The 03-16 sale and the second scale's sale each get a
        // line of their own.
        QCOMPARE(readFile(workflow.reportPath()), Header
                                                      + "2026-03-15\t5\t3\t350\t4\r\n"
                                                        "2026-03-16\t5\t1\t0\t10\r\n"
                                                        "2026-03-15\t7\t1\t10\t0.99\r\n");
        // The report only reads: both scales still hold exactly the sales they started with.
        QCOMPARE(bus.scale(0).device.data().sales, first);
        QCOMPARE(bus.scale(1).device.data().sales, second);
        // Two blocks from the first scale, counted as they were read.
        QVERIFY(run.status.counts.contains(std::make_tuple(GetLangText("sUploadAccount"), 2, 2)));
    }

    void operatorReportLeavesOutAScaleThatFailed_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("silent while its blocks are read") << 0;
        QTest::newRow("block read refused") << 1;
    }
    void operatorReportLeavesOutAScaleThatFailed()
    {
        QFETCH(int, fault);
        // A scale that says it is no "LP" is read with 0x88; this one wants 0x85 and refuses.
        SimulatedBus bus;
        bus.add(model(11, ScaleConfig::PluClass::Plu1024, fault == 1 ? "LP" : "LB"));
        bus.add(model(12, ScaleConfig::PluClass::Plu1024, "LB"));
        bus.scale(0).device.data().sales = { sale(500, 0, 3, 15, 1, 3), sale(500, 0, 3, 15, 1, 3), sale(500, 0, 3, 15, 1, 3) };
        bus.scale(1).device.data().sales = { sale(99, 10, 3, 15, 1, 7) };
        // In the silent case, the scale stops answering once it has accepted command 0x0E at
        // address 0x80.
        if (fault == 0)
            failAfter(bus.scale(0), 0x0E, 0x80, FailureMode::Drop);
        Run run(bus, FFolder);
        OperatorReportWorkflow workflow(listOf({ "11", "12" }));

        // The run reports failure while still writing a report for the scale that was read whole.
        QVERIFY(!workflow.run(run.context()));

        QCOMPARE(markOf(workflow, 1), 'E');
        QCOMPARE(markOf(workflow, 2), 'O');
        QVERIFY(run.status.lines.contains(QStringLiteral("Communication error!")));
        // Only the scale read whole is in the report: none of clerk 3's sales.
        QCOMPARE(readFile(workflow.reportPath()), Header + "2026-03-15\t7\t1\t10\t0.99\r\n");
    }

    void operatorReportThatCannotBeWrittenIsNoSuccess()
    {
        SimulatedBus bus(QList<qint32> { 11 });
        bus.scale(0).device.data().sales = { sale(99, 10, 3, 15, 1, 7) };
        Run run(bus, FFolder);
        // The program folder's report path is a folder: the report cannot replace it.
        QVERIFY(QDir().mkpath(FFolder + QStringLiteral("OperatorReport.txt")));
        OperatorReportWorkflow workflow(listOf({ "11" }));

        QVERIFY(!workflow.run(run.context()));

        QCOMPARE(markOf(workflow, 1), 'E');
        QVERIFY(!workflow.reportWritten());
        // The status line may carry more after the path, so only its start is compared.
        const QString line = GetLangText("sFileWriteError") + QStringLiteral(": ") + QDir::toNativeSeparators(workflow.reportPath());
        QVERIFY(std::any_of(run.status.lines.cbegin(), run.status.lines.cend(), [&line](const QString& l) { return l.startsWith(line); }));
    }

    void operatorReportOfNoScaleReadReplacesAnOldReport()
    {
        SimulatedBus bus(QList<qint32> { 11 });
        Run run(bus, FFolder);
        QVERIFY(writeFile(FFolder + QStringLiteral("OperatorReport.txt"), "an old report\r\n"));
        // Scale 13 is not on the line.
        OperatorReportWorkflow workflow(listOf({ "13" }));

        // No scale answers at address 13, so row 1 is marked E. The report is still written and
        // replaces the old content with the header alone.
        QVERIFY(!workflow.run(run.context()));

        QCOMPARE(markOf(workflow, 1), 'E');
        QVERIFY(workflow.reportWritten());
        QCOMPARE(readFile(workflow.reportPath()), Header);
    }

    void securityLogShowsEachEventOfEachScale()
    {
        SimulatedBus bus(QList<qint32> { 11, 12 });
        bus.scale(0).device.data().securityLog = logPage(0xA3, { QByteArray("\x26\x03\x01\x08\x05\x10", 6), QByteArray("\x26\x03\x01\x08\x06\x02", 6),
                                                                 QByteArray("\x26\x03\x02\x17\x59\x44", 6) });
        bus.scale(1).device.data().securityLog = logPage(0xBA, { QByteArray("\x26\x03\x01\x08\x05\x10", 6) });
        const QByteArray memoryBefore = bus.scale(0).device.data().securityLog;
        Run run(bus, FFolder);
        SecurityLogWorkflow workflow(listOf({ "11", "12" }));

        // Both scales answer, so the run succeeds. The event lines appear in the status, each
        // right after its request line.
        QVERIFY(workflow.run(run.context()));

        const QStringList& lines = run.status.lines;
        const qsizetype first = lines.indexOf(QStringLiteral("26-03-01 08:05\t<Account function>\tLock!"));
        QVERIFY(first > 0);
        QCOMPARE(lines.at(first - 1), GetLangText("sUploadSecurityLog"));
        QCOMPARE(lines.at(first + 1), QStringLiteral("26-03-01 08:06\t<System function>\tSet password!"));
        QCOMPARE(lines.at(first + 2), QStringLiteral("26-03-02 17:59\t<Change price function>\tUnlock!"));
        // The second scale's count byte 0xBA names no entry: no line between its request and its disconnect.
        const qsizetype second = lines.lastIndexOf(GetLangText("sUploadSecurityLog"));
        QVERIFY(second > first);
        QVERIFY(lines.at(second + 1).startsWith(GetLangText("sDisconnect")));
        QCOMPARE(run.status.footers, QStringList { GetLangText("sLastUploadSecurityLog") });
        // Both scales together give a single footer and a single write to the day's log.
        QCOMPARE(run.status.dayLogWrites, 1);
        // Reading the log leaves the scale's log page unchanged and its memory field empty.
        QCOMPARE(bus.scale(0).device.data().securityLog, memoryBefore);
        QVERIFY(bus.scale(0).device.data().memory.isEmpty());
    }

    void securityLogOfAScaleThatFailsIsNoSuccess_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("silent") << static_cast<int>(FailureMode::Drop);
        QTest::newRow("refused") << static_cast<int>(FailureMode::Refuse);
    }
    void securityLogOfAScaleThatFailsIsNoSuccess()
    {
        QFETCH(int, mode);
        SimulatedBus bus(QList<qint32> { 11 });
        bus.scale(0).device.data().securityLog = logPage(0xA1, { QByteArray("\x26\x03\x01\x08\x05\x10", 6) });
        // The fault starts after the scale accepts command 0x0E at address 0x01. From then on it
        // either drops or refuses packets, depending on the data row.
        failAfter(bus.scale(0), 0x0E, 0x01, static_cast<FailureMode>(mode));
        Run run(bus, FFolder);
        SecurityLogWorkflow workflow(listOf({ "11" }));

        QVERIFY(!workflow.run(run.context()));

        QCOMPARE(markOf(workflow, 1), 'E');
        QVERIFY(run.status.lines.contains(QStringLiteral("Communication error!")));
        // A read that fails puts none of the scale's events into the status.
        QVERIFY(!run.status.lines.contains(QStringLiteral("26-03-01 08:05\t<Account function>\tLock!")));
    }
};

QTEST_GUILESS_MAIN(TestScaleReports)
#include "tst_scalereports.moc"
