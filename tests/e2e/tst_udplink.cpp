/*
 * End-to-end tests that drive TPBusComm over real UDP on loopback. Each test aims a link at its
 * own address, either a simulator process started through SimProcess or a ScriptedScale answering
 * from a thread in this process. The tests then check three kinds of evidence: the link's return
 * values and failure records, its trace lines and DEBUG.LOG, and the transcript, statistics and
 * memory files that the simulator writes. The link is always set up in the same order by aimAt:
 * mode, then OpenLink, then the retry interval, with the retry count set afterwards where a test
 * needs it.
 */
#include "RecordingStatusSink.h"
#include "SimProcess.h"

#include "link/FirmwareNumber.h"
#include "link/LinkError.h"
#include "link/ScaleCapabilities.h"
#include "link/ScaleNumber.h"
#include "link/ScalePacket.h"
#include "link/TPBusComm.h"

#include "link/DatagramSocket.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

// TPBusComm over real UDP on loopback against tessra-scale-sim processes and scripted scales in
// the test process (127.0.31.x:5001).
namespace {

QByteArray host(int n)
{
    return "127.0.31." + QByteArray::number(n);
}

// Simulator arguments that bind it to host(n):5001 as serial number 12345678, class 1024, kind LB.
// The extra flags are appended after these, such as transcript, state or fault options.
QStringList simArguments(int n, const QStringList& extra = {})
{
    return QStringList { QStringLiteral("--udp"), QString::fromLatin1(host(n)) + QStringLiteral(":5001"),
                         QStringLiteral("--serial-no"), QStringLiteral("12345678"), QStringLiteral("--class"),
                         QStringLiteral("1024"), QStringLiteral("--kind"), QStringLiteral("LB") }
        + extra;
}

// The mode is set before OpenLink, and the retry interval (in ms) after it. The abort test calls
// this again on the same link to clear an earlier stop request.
void aimAt(TPBusComm& link, int n, int retryInterval)
{
    link.setMode(TPBusComm::tmTCPIP);
    link.OpenLink(true, host(n), TPBusComm::DefaultUdpPort);
    link.setRetryInterval(retryInterval);
}

// The scale number that Connect and Disconnect take, derived from the host address. The session
// test also encodes it as BCD to predict the transcript.
qint32 numberOf(int n)
{
    return AddressToScaleNo(host(n), true);
}

// Three bytes: the page's low byte, its high byte, then a zero. For example, page 513 (0x0201)
// becomes 01 02 00.
QByteArray pageRequest(quint16 page)
{
    return QByteArray(1, static_cast<char>(page & 0xFF)) + QByteArray(1, static_cast<char>(page >> 8)) + QByteArray(1, '\0');
}

// Byte i is i*seed + seed, truncated to 8 bits. For seed 2 that gives 02 04 06 …, and byte 127
// wraps to 00. Different seeds give different blocks, so a read shows which page came back.
QByteArray pattern(int seed)
{
    QByteArray data(256, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * seed + seed);
    return data;
}

// A complete reply in the shape that ReadBlock(0x0E, 3) expects, carrying pattern(seed) as its 256
// data bytes.
QByteArray dataReply(int seed)
{
    return ScalePacket::build(0x0E, 3, pattern(seed));
}

// A scale in the test process on a real socket at host(n):5001, bound before the constructor
// returns. Each packet it receives is answered by the datagrams that its entry of the script
// names, in order; packets beyond the script are not answered. Tokens:
//   ack, refusal, empty, damaged (one byte that is no reply code),
//   data (a sealed data reply of pattern(1)), other (pattern(2)),
//   badsum (that reply with one data byte changed), short (a reply of zeros without the last
//   checksum byte, which is 0: read past its end, the reply would seem whole),
//   pause (30 ms before the next token), flood (from then on, an acknowledgement from another
//   port every 2 ms);
// "port:" before a token sends it from another port of the scale's address, "addr:" from
// another address (host(n + 100)).
class ScriptedScale
{
public:
    // The three binds are chained with &&, so a failed bind skips the rest and leaves FReady
    // false. The thread starts only when all three succeeded. Port 0 lets the system choose a free
    // port for the two stranger sockets.
    ScriptedScale(int n, const QStringList& script) : FScript(script)
    {
        FReady = FSocket.bind(QHostAddress(QString::fromLatin1(host(n))), TPBusComm::DefaultUdpPort)
            && FOtherPort.bind(QHostAddress(QString::fromLatin1(host(n))), 0)
            && FOtherAddress.bind(QHostAddress(QString::fromLatin1(host(n + 100))), 0);
        if (FReady)
            FThread = std::thread([this] { run(); });
    }
    // Setting FDone stops the loop within one 2 ms receive timeout. The thread uses this object,
    // so it is joined before any member is destroyed.
    ~ScriptedScale()
    {
        FDone = true;
        if (FThread.joinable())
            FThread.join();
    }
    bool ready() const { return FReady; }
    // Counts every packet received, including those beyond the script. It is atomic because the
    // scale thread writes it while the test polls it with QTRY_COMPARE.
    int received() const { return FReceived.load(); }

private:
    // The 2 ms receive timeout lets the loop see FDone quickly and sets the flood's pace. pc keeps
    // the last sender, so replies and flood datagrams go to the link that spoke last.
    void run()
    {
        bool flooding = false;
        DatagramSocket::Endpoint pc;
        char buffer[512];
        while (!FDone) {
            DatagramSocket::Endpoint sender;
            // A negative result means nothing arrived within 2 ms. Flood acknowledgements are sent
            // only in these idle turns.
            if (FSocket.receive(buffer, sizeof buffer, 2, &sender) < 0) {
                if (flooding)
                    FOtherPort.sendTo("\x02", pc);
                continue;
            }
            pc = sender;
            // fetch_add returns the count before the increment, so the first packet uses script
            // entry 0. With {"", "ack pause ack"}, packet 0 gets an empty entry, which splits into
            // no tokens and stays unanswered. Packet 1 is answered twice.
            const int packet = FReceived.fetch_add(1);
            // Packets past the script are counted but get no answer, which is how a test makes the
            // next exchange go silent.
            if (packet >= FScript.size())
                continue;
            for (const QString& token : FScript.at(packet).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (token == QLatin1String("pause")) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(30));
                    continue;
                }
                if (token == QLatin1String("flood")) {
                    flooding = true;
                    continue;
                }
                // The prefix picks the sending socket. section(':', -1) strips it, turning
                // "port:ack" into "ack" and leaving a token without a colon unchanged.
                DatagramSocket& from = token.startsWith(QLatin1String("port:")) ? FOtherPort
                    : token.startsWith(QLatin1String("addr:"))                  ? FOtherAddress
                                                                                : FSocket;
                from.sendTo(datagramOf(token.section(QLatin1Char(':'), -1)), pc);
            }
        }
    }

    // Any name not matched below, such as "data" or "badsum", falls through to dataReply(1).
    // "short" is a built reply with its last byte removed by chopped(1).
    static QByteArray datagramOf(const QString& name)
    {
        if (name == QLatin1String("ack"))
            return QByteArray(1, '\x02');
        if (name == QLatin1String("refusal"))
            return QByteArray(1, '\x55');
        if (name == QLatin1String("empty"))
            return {};
        if (name == QLatin1String("damaged"))
            return QByteArray(1, '\x77');
        if (name == QLatin1String("other"))
            return dataReply(2);
        if (name == QLatin1String("short"))
            return ScalePacket::build(0x0E, 3).chopped(1);
        QByteArray reply = dataReply(1);
        // Flips bit 0x10 of byte 100 of the packet, so the checksum no longer matches.
        if (name == QLatin1String("badsum"))
            reply[100] = static_cast<char>(reply.at(100) ^ 0x10);
        return reply;
    }

    // One entry per received packet, each holding space-separated tokens.
    QStringList FScript;
    DatagramSocket FSocket;
    DatagramSocket FOtherPort;
    DatagramSocket FOtherAddress;
    bool FReady = false;
    // Set by the test thread and read by the scale thread, hence atomic.
    std::atomic<bool> FDone { false };
    std::atomic<int> FReceived { 0 };
    std::thread FThread;
};

// Returns an empty list when the file cannot be opened. Only the single empty element left by a
// final newline is dropped. A trailing '\r' stays on each line, which the DEBUG.LOG checks rely
// on.
QList<QByteArray> readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// Each slot uses its own host number, so sockets from different slots never clash on port 5001.
class TestUdpLink : public QObject
{
    Q_OBJECT
private slots:
    // Runs a full session against one simulator, then compares the simulator's transcript and
    // memory file with what the link sent.
    void sessionReachesTheScale()
    {
        QTemporaryDir dir;
        const QString transcript = dir.filePath(QStringLiteral("transcript.txt"));
        const QString state = dir.filePath(QStringLiteral("state"));
        SimProcess sim(simArguments(2, { QStringLiteral("--transcript"), transcript, QStringLiteral("--state"), state,
                                         QStringLiteral("--firmware"), QStringLiteral("5472") }));
        QVERIFY(sim.start());
        TPBusComm link;
        // A fixed clock makes the time fields of the connect packet known in advance for the
        // expected transcript.
        link.setClock([] { return QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)); });
        link.SetBaudRate(TPBusComm::tbr38400);
        aimAt(link, 2, 500);

        QVERIFY(link.Connect(numberOf(2)));
        // Writes pages 512, 513 and 514 with patterns 1, 2 and 3.
        for (int i = 0; i < 3; ++i) {
            link.setBlockData(pattern(i + 1));
            QVERIFY(link.WriteBlock(1, static_cast<quint16>(512 + i)));
        }
        // Reads page 513 back, so the reply must be pattern(2).
        link.setBlockData(pageRequest(513));
        QVERIFY(link.ReadBlock(0x0E, 3));
        QCOMPARE(link.blockData(), pattern(2));
        RecordingStatusSink status;
        ScaleCapabilities caps;
        // The capability read yields two status lines and adds the two 0e 00003 and 0e 00016
        // entries to the transcript.
        QVERIFY(ReadCapabilities(link, caps, status, 0));
        QCOMPARE(status.lines, QStringList({ "Scale PLU Type: 1024 PLU", "Scale Message Type: 197 Message" }));
        QCOMPARE(ReadFirmwareNumber(link), std::optional<int>(5472));
        QVERIFY(link.Disconnect(numberOf(2)));
        QCOMPARE(sim.stop(), 0);

        // Each transcript line is the function code in hex, the block number in five digits, then
        // the 256 data bytes in hex, with shorter data padded with zeros. The connect line carries
        // the BCD scale number followed by the clock's fields.
        const QByteArray number = IntToBcd(numberOf(2), 8);
        const QList<QByteArray> expected {
            "0e 00001 " + (number + QByteArray("\x26\x03\x05\x14\x07\x09\x02", 7)).leftJustified(256, '\0').toHex(),
            "01 00512 " + pattern(1).toHex(),
            "01 00513 " + pattern(2).toHex(),
            "01 00514 " + pattern(3).toHex(),
            "0e 00003 " + pageRequest(513).leftJustified(256, '\0').toHex(),
            "0e 00003 " + capabilityRequest().leftJustified(256, '\0').toHex(),
            "0e 00016 " + capabilityRequest().leftJustified(256, '\0').toHex(),
            "0e 00002 " + number.leftJustified(256, '\0').toHex(),
        };
        QCOMPARE(readLines(transcript), expected);
        const QList<QByteArray> memory = readLines(state + QStringLiteral("/memory.txt"));
        // Three written pages give three lines, the second being page 513.
        QCOMPARE(memory.size(), 3);
        QCOMPARE(memory.at(1), "00513 " + pattern(2).toHex());
    }

    void programUpdateSession()
    {
        QTemporaryDir dir;
        const QString transcript = dir.filePath(QStringLiteral("transcript.txt"));
        SimProcess sim(simArguments(13, { QStringLiteral("--transcript"), transcript }));
        QVERIFY(sim.start());
        TPBusComm link;
        aimAt(link, 13, 300);
        QVERIFY(link.Connect(numberOf(13)));
        QVERIFY(link.StartProgramUpdate(0x1234));
        // The scale restarts into update mode and takes pages only after a new connect.
        link.setRetryCount(0);
        link.setBlockData(pattern(7));
        QVERIFY(!link.WriteBlock(0x0F, 32));
        link.setRetryCount(6);
        QVERIFY(link.Connect(numberOf(13)));
        QVERIFY(link.StartProgramUpdate(0x1234));
        link.setBlockData(pattern(7));
        QVERIFY(link.WriteBlock(0x0F, 32));
        QVERIFY(link.FinishProgramUpdate(0x1234));
        QCOMPARE(sim.stop(), 0);
        // Only the first 17 characters are compared: the 9-character prefix and 4 data bytes in
        // hex. 0x1234 appears low byte first, as 34 12.
        QList<QByteArray> lines = readLines(transcript);
        for (QByteArray& line : lines)
            line = line.left(17);
        QCOMPARE(lines, QList<QByteArray>({ "0e 00001 " + IntToBcd(numberOf(13), 8).toHex(), "0f 00000 34120000",
                                            "0e 00001 " + IntToBcd(numberOf(13), 8).toHex(), "0f 00000 34120000",
                                            "0f 00032 " + pattern(7).left(4).toHex(), "0f 00001 34120000" }));
    }

    // "--seed 4" in the test makes each fault pattern repeat between runs. "struck" names the
    // simulator statistic that proves the fault actually happened.
    void faultyLinkStillWritesAndReadsEveryBlock_data()
    {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<QString>("struck");
        const QString drop = QStringLiteral("--drop");
        QTest::newRow("loss") << QStringList { drop, "0.3" } << "dropped";
        QTest::newRow("loss and corrupted replies") << QStringList { drop, "0.3", "--corrupt", "0.3" } << "corrupted";
        QTest::newRow("loss and fake acknowledgements from another port")
            << QStringList { drop, "0.3", "--fake-ack", "0.5" } << "fake-acks";
        QTest::newRow("loss and strays from another address")
            << QStringList { drop, "0.3", "--stray", "0.5", "--stray-from", QString::fromLatin1(host(103)) } << "strays";
    }
    // Each of 20 pages is written and then read back. Retry count 10 gives every exchange up to 11
    // sends, 30 ms apart.
    void faultyLinkStillWritesAndReadsEveryBlock()
    {
        constexpr int Blocks = 20;
        QFETCH(QStringList, faults);
        QFETCH(QString, struck);
        QTemporaryDir state;
        SimProcess sim(simArguments(3, faults + QStringList { QStringLiteral("--seed"), QStringLiteral("4"), QStringLiteral("--state"), state.path() }));
        QVERIFY(sim.start());
        TPBusComm link;
        aimAt(link, 3, 30);
        link.setRetryCount(10);
        QVERIFY(link.Connect(numberOf(3)));
        for (int i = 0; i < Blocks; ++i) {
            link.setBlockData(pattern(i + 5));
            QVERIFY(link.WriteBlock(1, static_cast<quint16>(600 + i)));
            link.setBlockData(pageRequest(static_cast<quint16>(600 + i)));
            QVERIFY(link.ReadBlock(0x0E, 3));
            QCOMPARE(link.blockData(), pattern(i + 5));
        }
        QVERIFY(link.Disconnect(numberOf(3)));
        QCOMPARE(sim.stop(), 0);
        // Without this check, a fault that never occurred would let the row pass without testing
        // anything.
        QVERIFY2(sim.statistic(struck) > 0, sim.errors().constData());
        QList<QByteArray> expected;
        for (int i = 0; i < Blocks; ++i)
            expected.append("00" + QByteArray::number(600 + i) + ' ' + pattern(i + 5).toHex());
        QCOMPARE(readLines(state.filePath(QStringLiteral("memory.txt"))), expected);
    }

    // "read" picks ReadBlock over WriteBlock. "sends" is the number of packets the scale must see,
    // one per attempt the link made.
    void exchangeTakesOnlyTheScalesOwnAnswer_data()
    {
        QTest::addColumn<bool>("read");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<int>("retryCount");
        QTest::addColumn<int>("retryInterval");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<int>("sends");
        // A reply the link should take comes at once; the long interval keeps a busy machine from
        // repeating a packet. Failures wait out short intervals.
        QTest::newRow("a stranger's acknowledgement is passed over") << false << QStringList { "port:ack ack" } << 2 << 5000 << true << 1;
        QTest::newRow("strangers' acknowledgements alone are no answer")
            << false << QStringList { "port:ack", "addr:ack" } << 1 << 50 << false << 2;
        QTest::newRow("a stranger's refusal does not end the exchange") << false << QStringList { "port:refusal ack" } << 2 << 5000 << true << 1;
        QTest::newRow("a stranger's data reply is passed over") << true << QStringList { "addr:other data" } << 2 << 5000 << true << 1;
        QTest::newRow("a short data reply is asked again") << true << QStringList { "short", "data" } << 2 << 5000 << true << 2;
        QTest::newRow("a data reply with a checksum error is asked again") << true << QStringList { "badsum", "data" } << 2 << 5000 << true << 2;
        QTest::newRow("an empty datagram is asked again") << false << QStringList { "empty", "ack" } << 2 << 5000 << true << 2;
        QTest::newRow("a damaged acknowledgement fails the attempt") << false << QStringList { "damaged ack" } << 0 << 5000 << false << 1;
        QTest::newRow("an acknowledgement is not the answer to a read") << true << QStringList { "ack data" } << 2 << 5000 << true << 1;
        QTest::newRow("a data reply is not the answer to a write") << false << QStringList { "data ack" } << 2 << 5000 << true << 1;
        QTest::newRow("replies that cannot be taken fail the read") << true << QStringList { "badsum", "short ack" } << 1 << 50 << false << 2;
        // Three sends are expected because with retry count 2 each of the three attempts waits out
        // its full 50 ms.
        QTest::newRow("the scale's refusal ends a read at once") << true << QStringList { "refusal" } << 3 << 50 << false << 1;
        // Each datagram restarting the wait would never end it.
        QTest::newRow("a flood of strangers' datagrams does not lengthen the wait")
            << false << QStringList { "flood" } << 2 << 50 << false << 3;
    }
    // Trace lines are checked so that "Ignored a datagram of" appears exactly when the script
    // sends from a stranger, meaning any token with a colon, or a flood.
    void exchangeTakesOnlyTheScalesOwnAnswer()
    {
        QFETCH(bool, read);
        QFETCH(QStringList, script);
        QFETCH(int, retryCount);
        QFETCH(int, retryInterval);
        QFETCH(bool, succeeds);
        QFETCH(int, sends);
        QTemporaryDir dir;
        ScriptedScale scale(14, script);
        QVERIFY(scale.ready());
        TPBusComm link;
        link.setDebugTrace(1);
        link.setTraceFolder(dir.path());
        aimAt(link, 14, retryInterval);
        link.setRetryCount(retryCount);
        link.setBlockData(pageRequest(1));
        const QByteArray request = link.blockData();
        QCOMPARE(read ? link.ReadBlock(0x0E, 3) : link.WriteBlock(1, 512), succeeds);
        QCOMPARE(link.aborted(), !succeeds);
        // A write or a failed read leaves the block unchanged. Only a successful read replaces it
        // with the scale's data.
        QCOMPARE(link.blockData(), read && succeeds ? pattern(1) : request);
        // Polled, because the scale thread may still be counting when the link returns.
        QTRY_COMPARE(scale.received(), sends);
        const bool fromStranger = script.join(QLatin1Char(' ')).contains(QLatin1Char(':')) || script.contains(QStringLiteral("flood"));
        const bool ignoredAny = std::any_of(link.traceLines().cbegin(), link.traceLines().cend(),
                                            [](const QByteArray& line) { return line.startsWith("Ignored a datagram of "); });
        QCOMPARE(ignoredAny, fromStranger);
    }

    void lateRepliesOfARepeatedExchangeAreNotTheNextAnswer()
    {
        // The first write is answered only at its second send, and then a second time: the scale
        // answered both sends, the first late. The next write is never answered.
        ScriptedScale scale(15, { "", "ack pause ack" });
        // With retry count 1, the first send times out after 300 ms and the second is
        // acknowledged. The second ack then arrives during write 513, must be logged as late and
        // dropped, and write 513 itself gets no answer. That gives 3 packets in all.
        QVERIFY(scale.ready());
        TPBusComm link;
        link.setDebugTrace(1);
        QTemporaryDir dir;
        link.setTraceFolder(dir.path());
        aimAt(link, 15, 300);
        link.setRetryCount(1);
        link.setBlockData(pattern(1));
        QVERIFY(link.WriteBlock(1, 512));
        link.setRetryCount(0);
        link.setBlockData(pattern(2));
        QVERIFY(!link.WriteBlock(1, 513));
        QVERIFY(link.traceLines().contains("Late reply of 1 bytes dropped"));
        QCOMPARE(scale.received(), 3);
    }

    void silentScaleGetsRetryCountPlusOneDatagrams_data()
    {
        QTest::addColumn<int>("retryCount");
        QTest::newRow("no repeat") << 0;
        QTest::newRow("default") << 6;
        QTest::newRow("most") << 10;
    }
    // A simulator that drops everything sees retryCount + 1 sends from Transact and the same from
    // Connect. For the default of 6 that is 2 × 7 = 14.
    void silentScaleGetsRetryCountPlusOneDatagrams()
    {
        QFETCH(int, retryCount);
        SimProcess sim(simArguments(4, { QStringLiteral("--drop"), QStringLiteral("1") }));
        QVERIFY(sim.start());
        TPBusComm link;
        aimAt(link, 4, 20);
        link.setRetryCount(retryCount);
        // A raw connect-shaped packet carrying the BCD serial number, passed straight to Transact.
        const QByteArray packet = ScalePacket::build(0x0E, 1, IntToBcd(12345678, 8));
        QCOMPARE(link.Transact(reinterpret_cast<const quint8*>(packet.constData()), packet.size()), int(TPBusComm::ResultNoReply));
        QVERIFY(!link.Connect(numberOf(4)));
        QVERIFY(link.aborted());
        QCOMPARE(sim.stop(), 0);
        QCOMPARE(sim.statistic(QStringLiteral("received")), 2 * (retryCount + 1));
    }

    // One packet is received despite the 2000 ms interval, because a refusal is not repeated.
    void refusalEndsAtOnce()
    {
        SimProcess sim(simArguments(5, { QStringLiteral("--refuse"), QStringLiteral("1") }));
        QVERIFY(sim.start());
        TPBusComm link;
        aimAt(link, 5, 2000);
        QVERIFY(!link.Connect(numberOf(5)));
        QVERIFY(link.aborted());
        QCOMPARE(link.lastFailure().kind, TPBusComm::TFailure::Refused);
        QCOMPARE(sim.stop(), 0);
        QCOMPARE(sim.statistic(QStringLiteral("received")), 1);
    }

    // Transact reports the class of the reply: acknowledgement, data, or refusal for the packet
    // with byte 50 changed.
    void repliesAreClassified()
    {
        SimProcess sim(simArguments(6));
        QVERIFY(sim.start());
        TPBusComm link;
        aimAt(link, 6, 500);
        const auto transact = [&link](QByteArray packet) {
            return link.Transact(reinterpret_cast<const quint8*>(packet.constData()), packet.size());
        };
        QCOMPARE(transact(ScalePacket::build(0x0E, 1, IntToBcd(1234, 8))), int(TPBusComm::ResultAcknowledged));
        QCOMPARE(transact(ScalePacket::build(0x0E, 3)), int(TPBusComm::ResultData));
        QByteArray damaged = ScalePacket::build(0x0E, 3);
        damaged[50] = 1;
        QCOMPARE(transact(damaged), int(TPBusComm::ResultRefused));
        // A read answered by an acknowledgement and a write answered by data both fail.
        link.setRetryInterval(50);
        link.setRetryCount(1);
        QVERIFY(!link.ReadBlock(1, 512));
        link.clearDataBlock();
        QVERIFY(!link.WriteBlock(0x0E, 3));
        // The wrong-direction failures set aborted. The good read after them clears it again.
        QVERIFY(link.aborted());
        link.setRetryInterval(500);
        link.setBlockData(pageRequest(0));
        QVERIFY(link.ReadBlock(0x0E, 3));
        QVERIFY(!link.aborted());
        QCOMPARE(sim.stop(), 0);
    }

    void abortFromAnotherThreadEndsTheWait()
    {
        // A silent scale that stops the link as soon as the connect reaches it. The retry
        // interval is far longer than the test may take, so only the stop can end the wait.
        DatagramSocket silent;
        QVERIFY(silent.bind(QHostAddress(QString::fromLatin1(host(7))), TPBusComm::DefaultUdpPort));
        TPBusComm link;
        aimAt(link, 7, 120000);
        link.setRetryCount(0);
        std::atomic<int> heard { 0 };
        // Polls in 50 ms slices, 600 of them, so at most 30 s. Abort is called whether or not
        // anything was heard, so Connect always returns.
        std::thread stopper([&] {
            char buffer[512];
            // Half a minute at most, so a link that never sends fails the test instead of hanging it.
            for (int slice = 0; slice < 600 && heard == 0; ++slice)
                heard = silent.receive(buffer, sizeof buffer, 50) >= 0 ? 1 : 0;
            link.Abort();
        });
        QVERIFY(!link.Connect(numberOf(7)));
        stopper.join();
        QCOMPARE(heard.load(), 1);
        QVERIFY(link.stopRequested());
        QCOMPARE(link.lastFailure().kind, TPBusComm::TFailure::Stopped);

        // The stop holds for later packets until the link is opened again: nothing is sent.
        char buffer[512];
        // While the stop holds, Connect sends nothing, so a receive with timeout 0 finds the
        // socket empty.
        QVERIFY(!link.Connect(numberOf(7)));
        QCOMPARE(silent.receive(buffer, sizeof buffer, 0), qint64(-1));
        // Aiming again clears the stop. Retry count 6 then gives 7 tries of 20 ms each, and
        // exactly 7 datagrams waiting on the silent socket.
        aimAt(link, 7, 20);
        link.setRetryCount(6);
        QVERIFY(!link.stopRequested());
        QVERIFY(!link.Connect(numberOf(7)));
        QCOMPARE(link.lastFailure().kind, TPBusComm::TFailure::NoAnswer);
        QCOMPARE(link.lastFailure().tries, 7);
        QCOMPARE(link.lastFailure().intervalMs, 20);
        int sent = 0;
        while (silent.receive(buffer, sizeof buffer, 0) >= 0)
            ++sent;
        QCOMPARE(sent, 7);
    }

    // Three packets reach the simulator: the connect, the write and the read. The write fails at
    // 100 ms, and its ack arrives about 50 ms into the read's 5000 ms wait.
    void lateReplyIsNotTakenForTheNextPacket()
    {
        // The scale answers every packet after 150 ms; the write gives up after 100 ms, and its
        // acknowledgement comes while the read waits: it is not the read's answer.
        SimProcess sim(simArguments(8, { QStringLiteral("--delay"), QStringLiteral("150") }));
        QVERIFY(sim.start());
        TPBusComm link;
        aimAt(link, 8, 5000);
        QVERIFY(link.Connect(numberOf(8)));
        link.setRetryInterval(100);
        link.setRetryCount(0);
        link.setBlockData(pattern(3));
        QVERIFY(!link.WriteBlock(1, 700));
        link.setRetryInterval(5000);
        link.setBlockData(pageRequest(700));
        QVERIFY(link.ReadBlock(0x0E, 3));
        QCOMPARE(link.blockData(), pattern(3));
        QCOMPARE(sim.stop(), 0);
        QCOMPARE(sim.statistic(QStringLiteral("received")), 3);
    }

    void debugTraceIsSavedAsDebugLog()
    {
        QTemporaryDir dir;
        SimProcess sim(simArguments(9));
        QVERIFY(sim.start());
        TPBusComm link;
        link.setDebugTrace(1);
        link.setTraceFolder(dir.path());
        aimAt(link, 9, 500);
        QVERIFY(link.Connect(numberOf(9)));
        const QString log = dir.filePath(QStringLiteral("DEBUG.LOG"));
        QList<QByteArray> lines = readLines(log);
        QCOMPARE(lines.size(), 23);
        QCOMPARE(lines.at(0), QByteArray("ARetryCnt=0,FRetryCount=6\r"));
        QCOMPARE(lines.at(1), QByteArray(">>>>>>Send data<<<<<<<< ARetryCnt=0\r"));
        QVERIFY(lines.at(2).startsWith("0e 01 00 "));
        QCOMPARE(lines.at(2).size(), 16 * 3 + 1);
        QCOMPARE(lines.at(18).size(), 5 * 3 + 1);
        QCOMPARE(lines.at(19), QByteArray("\r"));
        QCOMPARE(lines.at(20), QByteArray("Udp1.SendBuffer-before ARetryCnt=0\r"));
        QCOMPARE(lines.at(21), QByteArray("udp1.Binding.Readable=true\r"));
        QCOMPARE(lines.at(22), QByteArray("udp1.Binding.Recv-ok\r"));
        QCOMPARE(sim.stop(), 0);

        // No scale listens at host 10. Retry count 1 gives two sends, each logging Readable=false,
        // and the log keeps growing in the same file.
        aimAt(link, 10, 20);
        link.setRetryCount(1);
        QVERIFY(!link.Connect(numberOf(10)));
        lines = readLines(log);
        QCOMPARE(lines.count("udp1.Binding.Readable=false\r"), 2);
        QCOMPARE(lines.last(), QByteArray("ARetryCnt>FRetryCount\r"));
        QCOMPARE(link.traceLines().size(), lines.size());
    }

    // 4567 is no valid address octet. Connect throws LinkError, the handler gets a message naming
    // the host, and aborted is set.
    void unusableHostRaises()
    {
        TPBusComm link;
        QString told;
        link.setSendExceptionHandler([&told](const QString& message) { told = message; });
        link.setMode(TPBusComm::tmTCPIP);
        link.OpenLink(true, "1.2.3.4567", TPBusComm::DefaultUdpPort);
        QVERIFY_THROWS_EXCEPTION(LinkError, link.Connect(1234));
        QVERIFY(told.contains(QStringLiteral("1.2.3.4567")));
        QVERIFY(link.aborted());
    }

    void junkDatagramsBreakNeitherEnd()
    {
        SimProcess sim(simArguments(11));
        QVERIFY(sim.start());
        // A fixed seed makes the junk repeat. Sizes run from 0 to 400 bytes, sent before the link
        // connects.
        QRandomGenerator random(3);
        DatagramSocket sender;
        QVERIFY(sender.bind(QHostAddress::AnyIPv4, 0));
        const auto simulator = DatagramSocket::Endpoint::of(QHostAddress(QString::fromLatin1(host(11))), TPBusComm::DefaultUdpPort);
        for (int size = 0; size <= 400; ++size) {
            QByteArray junk(size, '\0');
            for (char& c : junk)
                c = static_cast<char>(random.bounded(256));
            QVERIFY(sender.sendTo(junk, simulator));
        }
        TPBusComm link;
        aimAt(link, 11, 500);
        QVERIFY(link.Connect(numberOf(11)));
        QCOMPARE(sim.stop(), 0);

        // A "scale" that answers every packet with junk of a growing length: no read takes it.
        DatagramSocket junkScale;
        QVERIFY(junkScale.bind(QHostAddress(QString::fromLatin1(host(12))), TPBusComm::DefaultUdpPort));
        std::atomic<bool> done { false };
        // Answers the n-th packet with n % 401 random bytes, so the 401 reads below meet every
        // length from 0 to 400 once. No read may accept any of them.
        std::thread answering([&] {
            QRandomGenerator junkRandom(9);
            char buffer[512];
            int size = 0;
            while (!done) {
                DatagramSocket::Endpoint pc;
                if (junkScale.receive(buffer, sizeof buffer, 20, &pc) < 0)
                    continue;
                QByteArray junk(size++ % 401, '\0');
                for (char& c : junk)
                    c = static_cast<char>(junkRandom.bounded(256));
                junkScale.sendTo(junk, pc);
            }
        });
        aimAt(link, 12, 100);
        link.setRetryCount(0);
        int answered = 0;
        for (int i = 0; i <= 400; ++i) {
            link.setBlockData(pageRequest(0));
            answered += link.ReadBlock(0x0E, 3) ? 1 : 0;
        }
        done = true;
        answering.join();
        QCOMPARE(answered, 0);
    }
};

QTEST_GUILESS_MAIN(TestUdpLink)
#include "tst_udplink.moc"
