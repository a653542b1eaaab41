/*
 * Runs "Broadcast data" in the test's own process over BusLine, a serial line whose far end is a
 * bus of simulated scales. BusLine cuts each write into frames, decodes each packet, records it in
 * Bus::packets and hands it to every scale, then queues their replies for the next receive. Run
 * builds the WorkflowContext from recording sinks and a scripted interaction, so the tests control
 * every answer and can read every question, message and opened file. The tests check packet heads
 * in order, pass counts, questions asked and BROADCST.LOG, each in its own folder made by init().
 */
#include "FaultPlan.h"
#include "FrameAssembler.h"
#include "RecordingInteraction.h"
#include "RecordingProgressSink.h"
#include "RecordingStatusSink.h"
#include "ScaleBus.h"
#include "ScaleDevice.h"
#include "SimulatedBus.h"
#include "SimulatedScale.h"
#include "TestFiles.h"
#include "TestImageSettings.h"
#include "TestPaths.h"

#include "config/LanguageTable.h"
#include "link/ScaleNumber.h"
#include "link/ScalePacket.h"
#include "link/SerialFrame.h"
#include "link/Transport.h"
#include "transfer/BroadcastLog.h"
#include "transfer/BroadcastWorkflow.h"
#include "workflow/WorkflowContext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

// "Broadcast data" in the test's own process, over a serial line whose far end is a bus of
// simulated scales: which packets go out in which order, when the next pass follows at once and
// when the operator is asked, and how a stop request ends the run.
namespace {

// Simulated scales on a serial bus; a scale number the bus has no scale for never answers.
struct Bus : SimulatedBus {
    using SimulatedBus::SimulatedBus;
    // Appended in send before the scales see the packet, so a packet a scale drops is still listed
    // here.
    QList<QByteArray> packets; // every packet sent on the line, in order
};

// The PC's end of the bus: a frame sent reaches every scale at once, their replies are read back.
class BusLine : public SerialLine
{
public:
    // Keeps a reference to the bus, so the Bus must outlive the Run that owns this line; each test
    // declares the Bus first.
    explicit BusLine(Bus& bus) : FBus(bus) {}
    void open(const QString&) override { FOpen = true; }
    bool isOpen() const override { return FOpen; }
    void setSpeed(int bitsPerSecond) override { FSpeed = bitsPerSecond; }
    int speed() const override { return FSpeed; }
    // Only queued replies are thrown away; a partial frame still held by FAssembler stays there.
    void discardPending() override { FReply.clear(); }
    // FAssembler.feed returns only complete frames, possibly none, and holds back a partial frame
    // for the next call. A one-byte outcome goes on the line as it is, and a longer one is wrapped
    // in a serial frame.
    void send(QByteArrayView bytes) override
    {
        for (const QByteArray& frame : FAssembler.feed(bytes)) {
            const QByteArray packet = SerialFrame::decode(frame).packet;
            FBus.packets.append(packet);
            for (const SimulatedScale::Outcome& outcome : FBus.bus.process(packet))
                FReply += outcome.bytes.size() == 1 ? outcome.bytes : SerialFrame::encode(outcome.bytes);
        }
    }
    // Sending takes no time here, so the only failure is a stop request.
    bool waitSent(const StopCheck& stopped) override { return !stopped(); }
    // The time-out argument is ignored: with nothing queued the call returns TimedOut at once, so
    // a scale that never answers costs no real waiting. The stop check comes first, so a stop
    // request wins even over a reply that is ready, and all queued replies arrive as one chunk.
    WaitResult receive(QByteArray& chunk, int, const StopCheck& stopped) override
    {
        if (stopped())
            return WaitResult::Stopped;
        if (FReply.isEmpty())
            return WaitResult::TimedOut;
        chunk = FReply;
        FReply.clear();
        return WaitResult::Received;
    }
    void close() override { FOpen = false; }

private:
    Bus& FBus;
    FrameAssembler FAssembler;
    QByteArray FReply;
    int FSpeed = 9600;
    bool FOpen = false;
};

// A run on the bus: Yes to the warning unless goAhead is off, the answers of again in turn to
// "broadcast again?", then No.
struct Run {
    // RetryDelay and BroadcastDelay of 1 keep the pauses between retries and packets short. The
    // lambda captures this, so a Run must stay where it was built. The stop-responding warning
    // gets goAhead, and every other question gets the next answer from again, or No once again is
    // empty.
    explicit Run(Bus& bus, const QString& folder) : link(std::make_unique<BusLine>(bus))
    {
        settings.programFolder = folder;
        settings.workDirectory = folder;
        settings.link.RetryDelay = 1;
        settings.link.BroadcastDelay = 1;
        interaction.answerFor = [this](const QString& text) {
            if (text == GetLangText("sStopResponding"))
                return goAhead;
            return again.isEmpty() ? false : again.takeFirst();
        };
    }
    // Built on the first call and then reused. The clock is fixed, so the log's start and end
    // times do not depend on when the test runs.
    WorkflowContext& context()
    {
        if (!made)
            made = std::make_unique<WorkflowContext>(link, status, progress, interaction, stop, capabilities, settings,
                                                     [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); });
        return *made;
    }
    TPBusComm link;
    RecordingStatusSink status;
    RecordingProgressSink progress;
    RecordingInteraction interaction;
    bool goAhead = true;
    QList<bool> again;
    StopToken stop;
    ScaleCapabilities capabilities;
    RunSettings settings;
    std::unique_ptr<WorkflowContext> made;
};

// A Deli row with the selection mark "Y" when selected and an empty mark when not.
ScaleRow row(bool selected, const char* address)
{
    ScaleRow texts;
    texts.setCell(ScaleListLayout::ColDepartment, "Deli");
    texts.setCell(ScaleListLayout::ColSelectionMark, selected ? "Y" : "");
    texts.setCell(ScaleListLayout::ColAddress, address);
    return texts;
}

// Fills rows from the first one in the order given; there must be no more addresses than the
// snapshot has rows.
ScaleListSnapshot listOf(const QList<QByteArray>& addresses)
{
    ScaleListSnapshot list;
    for (qsizetype i = 0; i < addresses.size(); ++i)
        list.Rows[static_cast<size_t>(i)] = row(true, addresses.at(i).constData());
    return list;
}

// No PLU file, only the clear-account and unit images, so a scale that receives everything shows
// "2/2" in the log.
BroadcastChoice smallImages()
{
    BroadcastChoice choice;
    choice.plu = false;
    choice.clearAccount = true;
    choice.units = true;
    return choice;
}

// "CC AAAAA" of a packet.
QString head(const QByteArray& packet)
{
    // The command is printed as two hex digits and the address as five decimal digits: command
    // 0x0e with address 1 gives "0e 00001".
    return QStringLiteral("%1 %2").arg(ScalePacket::command(packet), 2, 16, QLatin1Char('0')).arg(ScalePacket::address(packet), 5, 10, QLatin1Char('0'));
}

int countHeads(const QList<QByteArray>& packets, const QString& wanted)
{
    int count = 0;
    for (const QByteArray& packet : packets)
        count += head(packet) == wanted ? 1 : 0;
    return count;
}

} // namespace

class TestBroadcastWorkflow : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;
    // Counts the test functions run so far; init() turns it into a fresh numbered subfolder, so
    // one test's log and image files never reach the next.
    int FCase = 0;
    QString FFolder;

private slots:
    // The language file holds a single string and FillLanguageDefaults supplies the rest, so
    // GetLangText gives the texts the tests compare with. cleanupTestCase clears the process
    // language again.
    void initTestCase()
    {
        const QString path = FDir.filePath(QStringLiteral("tessra_en.lng"));
        QVERIFY(writeFile(path, "[Strings]\r\nsCommunicateError=Communication error!\r\n"));
        auto table = std::make_shared<LanguageTable>(path, "_en");
        table->FillLanguageDefaults();
        setProcessLanguage(table);
    }
    void cleanupTestCase() { setProcessLanguage(nullptr); }
    void init()
    {
        FFolder = QDir(FDir.path()).filePath(QString::number(++FCase)) + QLatin1Char('/');
        QVERIFY(QDir().mkpath(FFolder));
    }

    // Row 0 is not selected and row 1 has no address, so neither is taken. Rows 4 to 69 carry
    // addresses 104 to 169. The taken entries start with row 2 and row 3, so entry 55 is row 57:
    // 55 - 2 = 53 rows after row 4, which gives 100 + 57 = 157.
    void listTakesSelectedRowsWithAnAddressInOrder()
    {
        ScaleListSnapshot list;
        list.Rows[0] = row(false, "11");
        list.Rows[1] = row(true, "");
        list.Rows[2] = row(true, "12");
        list.Rows[3] = row(true, "192.168.1.10"); // read as a serial number: not one, so 1234
        for (int i = 4; i < 70; ++i)
            list.Rows[static_cast<size_t>(i)] = row(true, QByteArray::number(100 + i).constData());
        const BroadcastWorkflow::BroadcastList entries = BroadcastWorkflow::listOf(list);
        QCOMPARE(entries[0].ScaleNo, 12);
        QCOMPARE(entries[1].ScaleNo, 1234);
        QCOMPARE(entries[2].ScaleNo, 104);
        // 56 entries at most: the rows after the 56th taken are left out.
        QCOMPARE(entries[55].ScaleNo, 157);
    }

    // One pass with a PLU file and the 5120 layout to two scales that both answer, so no second
    // pass follows.
    void packetsOfOnePass()
    {
        QVERIFY(QFile::copy(QStringLiteral(TESSRA_TEST_DATA_DIR "/images/five.TXP"), FFolder + QStringLiteral("five.TXP")));
        QVERIFY(writeFile(FFolder + QStringLiteral("five.MSG"), "Fresh\r\n"));
        Bus bus({ 11, 12 });
        Run run(bus, FFolder);
        BroadcastChoice choice;
        choice.pluFile = QStringLiteral("five.TXP");
        choice.scaleType = BroadcastChoice::ScaleType::Plu5120;
        BroadcastWorkflow workflow(listOf({ "11", "12" }), choice, englishImageSettings(FFolder));
        WorkflowContext& context = run.context();
        QVERIFY(workflow.run(context));
        QCOMPARE(workflow.passes(), 1);

        const QList<QByteArray>& packets = bus.packets;
        QVERIFY(packets.size() > 12);
        QStringList heads;
        for (const QByteArray& packet : packets)
            heads.append(head(packet));
        QCOMPARE(heads.mid(0, 6), (QStringList { "0e 00001", "0e 00001", "0e 00001", "0e 00004", "0e 00004", "0e 00004" }));
        // The connect lists both scales and asks for the 5120 layout.
        const QByteArray connect = packets.first();
        QCOMPARE(connect.mid(ScalePacket::DataOffset, 4), QByteArray(4, '\0'));
        QCOMPARE(quint8(connect.at(14)), quint8(0xA5));
        QCOMPARE(connect.mid(35, 8), IntToBcd(11, 8) + IntToBcd(12, 8));
        // The extended PLU area is cleared first, then the PLU and message areas.
        const QByteArray firstClear = packets.at(3).mid(ScalePacket::DataOffset, 4);
        QCOMPARE(firstClear, QByteArray("\x00\x04\xFF\x07", 4));
        // Then the records, the flush, one query per scale and three disconnects.
        const qsizetype flush = heads.indexOf(QStringLiteral("0e 00034"));
        QVERIFY(flush > 6);
        QCOMPARE(heads.mid(flush), (QStringList { "0e 00034", "0e 00021", "0e 00021", "0e 00002", "0e 00002", "0e 00002" }));
        // The packets between the three leading connects and the flush are the clears and the
        // records, and each scale must have counted every one. For example, a flush at index 20
        // means 17 broadcast packets.
        const int sent = static_cast<int>(flush - 3);
        for (int place = 0; place < 2; ++place)
            QCOMPARE(bus.scale(place).device.broadcastCount(), sent);

        const QByteArray log = readFile(FFolder + QLatin1String(BroadcastLog::FileName));
        QVERIFY2(log.contains("S/N:             11\tOK!\t" + QByteArray::number(sent) + '/' + QByteArray::number(sent) + "\r\n"), log.constData());
        QVERIFY2(log.contains("\r\nPLU.USR\r\nMES.USR\r\n>>Broadcast result:\r\n"), log.constData());
        QCOMPARE(run.interaction.openedFiles, QStringList { FFolder + QLatin1String(BroadcastLog::FileName) });
        QCOMPARE(run.progress.statuses.first(), QStringLiteral("Connect..."));
        QVERIFY(run.progress.statuses.contains(QStringLiteral("Initialize...")));
        QVERIFY(run.progress.statuses.contains(QStringLiteral("Broadcasting...PLU")));
    }

    void passesAndQuestions_data()
    {
        QTest::addColumn<int>("passesMissed"); // passes in which the third scale loses a packet
        QTest::addColumn<bool>("thirdScaleOnBus");
        QTest::addColumn<QList<bool>>("againAnswers");
        QTest::addColumn<int>("passes");
        QTest::addColumn<int>("againQuestions");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("lastResult");
        QTest::addColumn<int>("maxPasses");
        // The rows show the pattern: up to three passes follow one another without a question,
        // then "broadcast again?" is asked, and a Yes gives up to three more. With answers {true,
        // false}, three passes end with a question, Yes brings passes 4 to 6, and a second
        // question gets No. A maxPasses of 0 sets no limit. With a limit of 4, the fourth pass
        // ends the run without a second question.
        QTest::newRow("all receive") << 0 << true << QList<bool> {} << 1 << 0 << true << QStringLiteral("OK!\t2/2") << 0;
        QTest::newRow("one misses in the first pass") << 1 << true << QList<bool> {} << 2 << 0 << true << QStringLiteral("OK!\t2/2") << 0;
        QTest::newRow("one misses in the third pass") << 3 << true << QList<bool> { true } << 4 << 1 << true << QStringLiteral("OK!\t2/2") << 0;
        QTest::newRow("one always misses, no more") << 99 << true << QList<bool> { false } << 3 << 1 << false
                                                    << QStringLiteral("Data error!\t1/2") << 0;
        QTest::newRow("one always misses, once more") << 99 << true << QList<bool> { true, false } << 6 << 2 << false
                                                      << QStringLiteral("Data error!\t1/2") << 0;
        QTest::newRow("one is not there") << 0 << false << QList<bool> { false } << 3 << 1 << false
                                          << QStringLiteral("Communication error!") << 0;
        // An unattended run that would answer Yes for ever ends after its last pass.
        QTest::newRow("at most four passes") << 99 << true << QList<bool> { true, true } << 4 << 1 << false
                                             << QStringLiteral("Data error!\t1/2") << 4;
        QTest::newRow("at most two, the second receives") << 1 << true << QList<bool> {} << 2 << 0 << true << QStringLiteral("OK!\t2/2")
                                                          << 2;
    }
    void passesAndQuestions()
    {
        QFETCH(int, passesMissed);
        QFETCH(bool, thirdScaleOnBus);
        QFETCH(QList<bool>, againAnswers);
        QFETCH(int, passes);
        QFETCH(int, againQuestions);
        QFETCH(bool, ok);
        QFETCH(QString, lastResult);
        QFETCH(int, maxPasses);
        Bus bus(thirdScaleOnBus ? QList<qint32> { 11, 12, 13 } : QList<qint32> { 11, 12 });
        Run run(bus, FFolder);
        run.again = againAnswers;
        // The third scale loses the first packet after a pass's connects, in the first passes.
        if (thirdScaleOnBus) {
            int connects = 0;
            FaultPlan& faults = bus.scale(2).faults;
            // The third connect in each pass is the last one for that pass, and connects / 3 is
            // the pass number, so the pass 1 drop is armed on the third connect. For the first
            // passesMissed passes, exactly one packet after the connects is then dropped. connects
            // is captured by reference and stays alive until workflow.run returns.
            bus.scale(2).device.setAcceptedHandler([&, passesMissed](const QByteArray& packet) {
                if (head(packet) == QLatin1String("0e 00001") && ++connects % 3 == 0 && connects / 3 <= passesMissed) {
                    faults.setRate(FailureMode::Drop, 1.0);
                    faults.setDropLimit(1);
                }
            });
        }
        BroadcastWorkflow workflow(listOf({ "11", "12", "13" }), smallImages(), englishImageSettings(FFolder));
        workflow.setMaxPasses(maxPasses);
        WorkflowContext& context = run.context();
        QCOMPARE(workflow.run(context), ok);
        QCOMPARE(workflow.passes(), passes);
        QCOMPARE(run.interaction.questions.count(GetLangText("sBroadcastAgain")), againQuestions);
        // The log is shown with every question, and once more when the run ends without one.
        QCOMPARE(run.interaction.openedFiles.size(), againQuestions + (ok || maxPasses > 0 ? 1 : 0));

        const QString log = QString::fromLatin1(readFile(FFolder + QLatin1String(BroadcastLog::FileName)));
        QCOMPARE(log.count(QStringLiteral(" ***Broadcast counter:")), passes);
        // Passes are counted from 0, so the last counter shown is one less than the number of
        // passes.
        QVERIFY(log.contains(QStringLiteral(" ***Broadcast counter:%1\r\n").arg(passes - 1)));
        // Scales 11 and 12 are in the first pass only; the last line is the third scale's.
        QCOMPARE(log.count(QStringLiteral("S/N:             11\tOK!\t2/2")), 1);
        QCOMPARE(log.count(QStringLiteral("S/N:             12\tOK!\t2/2")), 1);
        QVERIFY2(log.endsWith(QStringLiteral("S/N:             13\t") + lastResult + QStringLiteral("\r\n")), qPrintable(log.right(200)));
    }

    // Declining the warning happens before anything is written: no packet goes out, no log is
    // made, and even the CLEARACT.USR image is not made.
    void declinedWarningSendsNothing()
    {
        Bus bus({ 11 });
        Run run(bus, FFolder);
        run.goAhead = false;
        BroadcastWorkflow workflow(listOf({ "11" }), smallImages(), englishImageSettings(FFolder));
        WorkflowContext& context = run.context();
        QVERIFY(!workflow.run(context));
        QVERIFY(bus.packets.isEmpty());
        QVERIFY(!QFile::exists(FFolder + QLatin1String(BroadcastLog::FileName)));
        QVERIFY(!QFile::exists(FFolder + QStringLiteral("CLEARACT.USR")));
    }

    // With no selected row the run stops with a single message, before the warning question and
    // before any packet.
    void nothingSelectedIsSaidOnce()
    {
        Bus bus({ 11 });
        Run run(bus, FFolder);
        ScaleListSnapshot list;
        list.Rows[0] = row(false, "11");
        BroadcastWorkflow workflow(list, smallImages(), englishImageSettings(FFolder));
        WorkflowContext& context = run.context();
        QVERIFY(!workflow.run(context));
        QCOMPARE(run.interaction.messages, QStringList { GetLangText("sCheckSelectionIpSn") });
        QVERIFY(run.interaction.questions.isEmpty());
        QVERIFY(bus.packets.isEmpty());
    }

    // A stop requested when progress reaches block 1 must still end with the three disconnects. It
    // must not send the flush or the per-scale queries, it must leave no scale in broadcast mode
    // and the link out of broadcast state, and it must write no log.
    void stopEndsTheRunAfterReleasingTheScales()
    {
        Bus bus({ 11, 12 });
        Run run(bus, FFolder);
        run.progress.onCurrent = [&](int block) {
            if (block == 1)
                run.stop.request();
        };
        BroadcastWorkflow workflow(listOf({ "11", "12" }), smallImages(), englishImageSettings(FFolder));
        WorkflowContext& context = run.context();
        QVERIFY(!workflow.run(context));
        QStringList heads;
        for (const QByteArray& packet : bus.packets)
            heads.append(head(packet));
        QCOMPARE(heads.mid(heads.size() - 3), (QStringList { "0e 00002", "0e 00002", "0e 00002" }));
        QCOMPARE(countHeads(bus.packets, QStringLiteral("0e 00034")), 0);
        QCOMPARE(countHeads(bus.packets, QStringLiteral("0e 00021")), 0);
        for (int place = 0; place < 2; ++place)
            QVERIFY(!bus.scale(place).device.inBroadcast());
        QVERIFY(!QFile::exists(FFolder + QLatin1String(BroadcastLog::FileName)));
        QVERIFY(!run.link.broadCast());
    }
};

QTEST_GUILESS_MAIN(TestBroadcastWorkflow)
#include "tst_broadcastworkflow.moc"
