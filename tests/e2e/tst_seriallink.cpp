/*
 * Drives TPBusComm over a socat pseudo-terminal pair, with tessra-scale-sim or a bare file handle
 * on the scale side, and checks speed search on connect, repeats of corrupted and refused frames,
 * broadcast bookkeeping, an abort from another thread and a port that does not exist. Each
 * simulator test starts a PtyPair in a temporary folder, launches the simulator on its scale side,
 * opens the link on the PC side through openOn and then checks the link's own state. It also
 * checks what the simulator recorded: the transcript is read only after sim.stop() and is counted
 * by line prefix with countStarting. The whole class is skipped when socat is not available.
 */
#include "PtyPair.h"
#include "SimProcess.h"
#include "SpeedMatchedLine.h"

#include "link/LinkError.h"
#include "link/ScalePacket.h"
#include "link/SerialTransport.h"
#include "link/TPBusComm.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

#include <poll.h>

// TPBusComm over a real serial line: a socat pty pair with tessra-scale-sim on the far end.
namespace {

// Serial number given to the simulator and named by Connect; broadcastAndItsResult also expects it
// in the connect packet as eight BCD digits.
constexpr qint32 SerialNo = 12345678;

// The simulator runs on the given serial device as a "1024" class "LB" scale; the extra options
// are appended after the fixed ones.
QStringList simArguments(const QString& device, const QStringList& extra = {})
{
    return QStringList { QStringLiteral("--serial"), device, QStringLiteral("--serial-no"), QString::number(SerialNo),
                         QStringLiteral("--class"), QStringLiteral("1024"), QStringLiteral("--kind"), QStringLiteral("LB") }
        + extra;
}

// Opens in COM mode at 115200; retryInterval goes straight to setRetryInterval, so tests pass
// small values to keep repeats fast and 120000 where only an abort may end the wait.
void openOn(TPBusComm& link, const QString& device, int retryInterval)
{
    link.setMode(TPBusComm::tmCOM);
    link.setCommName(device);
    link.SetBaudRate(TPBusComm::tbr115200);
    link.setRetryInterval(retryInterval);
    link.OpenLink(true, QByteArray(), TPBusComm::DefaultUdpPort);
}

// An unreadable or missing file gives an empty list; removeAll drops the empty pieces, including
// the one after the final newline, so first() and the counts see only real lines.
QList<QByteArray> transcriptLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

// The prefixes used here are the leading fields of a transcript line, such as "0e 00001 " (nine
// characters), so one call counts the packets of one kind and page.
int countStarting(const QList<QByteArray>& lines, const QByteArray& prefix)
{
    int count = 0;
    for (const QByteArray& line : lines)
        count += line.startsWith(prefix) ? 1 : 0;
    return count;
}

// Three bytes, the page low byte first and then a zero; for 900 (0x0384) that is 84 03 00.
QByteArray pageRequest(quint16 page)
{
    return QByteArray(1, static_cast<char>(page & 0xFF)) + QByteArray(1, static_cast<char>(page >> 8)) + QByteArray(1, '\0');
}

} // namespace

class TestSerialLink : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!PtyPair::available())
            QSKIP("socat is not installed (scripts/install-deps installs it)");
    }

    // scaleSpeed is the only speed SpeedMatchedLine answers at, and sentSpeeds lists the speeds
    // the connect frames went out at; with 4800 no speed matches and the search runs twice through
    // 9600 to 115200, ten frames, with a short interval to keep it quick.
    void speedSearch_data()
    {
        QTest::addColumn<int>("scaleSpeed");
        QTest::addColumn<QList<int>>("sentSpeeds");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("retryInterval");
        QTest::newRow("acknowledged at 38400") << 38400 << QList<int> { 9600, 19200, 38400 } << true << 300;
        QTest::newRow("acknowledged at once") << 9600 << QList<int> { 9600 } << true << 300;
        QTest::newRow("no speed matches: ten frames")
            << 4800 << QList<int> { 9600, 19200, 38400, 57600, 115200, 9600, 19200, 38400, 57600, 115200 } << false << 30;
    }
    void speedSearch()
    {
        QFETCH(int, scaleSpeed);
        QFETCH(QList<int>, sentSpeeds);
        QFETCH(bool, connected);
        QFETCH(int, retryInterval);
        QTemporaryDir dir;
        PtyPair pty(dir.path());
        QVERIFY(pty.start());
        const QString transcript = dir.filePath(QStringLiteral("transcript.txt"));
        SimProcess sim(simArguments(pty.scaleSide(), { QStringLiteral("--transcript"), transcript }));
        QVERIFY(sim.start());
        // SpeedMatchedLine wraps a real SerialTransport and records the speed of every frame it
        // sends in sentSpeeds.
        auto line = std::make_unique<SpeedMatchedLine>(std::make_unique<SerialTransport>(), scaleSpeed);
        // The reference is taken before the unique_ptr moves into TPBusComm, so the test can still
        // read the model while link holds it.
        SpeedMatchedLine& model = *line;
        TPBusComm link(std::move(line));
        openOn(link, pty.pcSide(), retryInterval);

        QCOMPARE(link.Connect(SerialNo), connected);
        QCOMPARE(model.sentSpeeds, sentSpeeds);
        // Whether or not a speed matched, the line is left at 115200 once Connect returns.
        QCOMPARE(model.speed(), 115200);
        if (connected) {
            // The scale follows the speed the connect named, so the session goes on at BaudRate.
            QCOMPARE(model.scaleSpeed(), 115200);
            // A block write after the connect shows the session really continues at 115200.
            link.setBlockData(QByteArray(256, '\x42'));
            QVERIFY(link.WriteBlock(1, 512));
            QCOMPARE(model.sentSpeeds.last(), 115200);
        }
        QCOMPARE(sim.stop(), 0);
        const QList<QByteArray> lines = transcriptLines(transcript);
        // A connect that never matched leaves no "0e 00001 " packet in the scale's transcript.
        QCOMPARE(countStarting(lines, "0e 00001 "), connected ? 1 : 0);
        if (connected)
            QCOMPARE(lines.first().mid(9 + 2 * (13 - ScalePacket::DataOffset), 2), QByteArray("04"));
    }

    void corruptedDataFramesAreRepeated_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("readsSucceed");
        // The rate is passed to the simulator's --corrupt option: "1" spoils every data frame,
        // "0.5" about half of them.
        QTest::newRow("every data frame corrupted") << "1" << false;
        QTest::newRow("half of them") << "0.5" << true;
    }
    void corruptedDataFramesAreRepeated()
    {
        QFETCH(QString, rate);
        QFETCH(bool, readsSucceed);
        QTemporaryDir dir;
        PtyPair pty(dir.path());
        QVERIFY(pty.start());
        const QString transcript = dir.filePath(QStringLiteral("transcript.txt"));
        // A fixed seed makes the simulator spoil the same frames on every run.
        SimProcess sim(simArguments(pty.scaleSide(), { QStringLiteral("--transcript"), transcript, QStringLiteral("--corrupt"), rate,
                                                       QStringLiteral("--seed"), QStringLiteral("2") }));
        QVERIFY(sim.start());
        TPBusComm link;
        openOn(link, pty.pcSide(), 200);
        // Ten retries let every read through at half corruption; two retries bound the failing
        // case.
        link.setRetryCount(readsSucceed ? 10 : 2);
        QVERIFY(link.Connect(SerialNo));
        link.setBlockData(QByteArray(256, '\x37'));
        // Page 900 is written first so each ReadBlock can be checked against the same 256 bytes.
        QVERIFY(link.WriteBlock(1, 900));
        const int reads = readsSucceed ? 8 : 1;
        for (int i = 0; i < reads; ++i) {
            link.setBlockData(pageRequest(900));
            QCOMPARE(link.ReadBlock(0x0E, 3), readsSucceed);
            // checksumError is expected set exactly when the read failed.
            QCOMPARE(link.checksumError(), !readsSucceed);
            if (readsSucceed)
                QCOMPARE(link.blockData(), QByteArray(256, '\x37'));
        }
        QCOMPARE(sim.stop(), 0);
        const int requests = countStarting(transcriptLines(transcript), "0e 00003 ");
        // At half corruption some requests were repeated, so there are more requests than reads.
        if (readsSucceed)
            QVERIFY2(requests > reads, qPrintable(QStringLiteral("%1 requests").arg(requests)));
        else
            QCOMPARE(requests, 3);
    }

    void refusalsAreRepeated()
    {
        QTemporaryDir dir;
        PtyPair pty(dir.path());
        QVERIFY(pty.start());
        // The simulator refuses every frame, so the write can only fail.
        SimProcess sim(simArguments(pty.scaleSide(), { QStringLiteral("--refuse"), QStringLiteral("1") }));
        QVERIFY(sim.start());
        TPBusComm link;
        link.setDebugTrace(1);
        link.setTraceFolder(dir.path());
        openOn(link, pty.pcSide(), 200);
        // Three retries mean four frames in all, matching the simulator's "received" count of 4.
        link.setRetryCount(3);
        link.setBlockData(QByteArray(256, '\x01'));
        QVERIFY(!link.WriteBlock(1, 512));
        QVERIFY(link.aborted());
        QCOMPARE(sim.stop(), 0);
        QCOMPARE(sim.statistic(QStringLiteral("received")), 4);

        // The serial trace is saved when the port closes: four frames sent, three of them repeats,
        // each refusal dumped as the one byte received.
        link.OpenLink(false, QByteArray(), TPBusComm::DefaultUdpPort);
        QFile log(dir.filePath(QStringLiteral("DEBUG.LOG")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = log.readAll().split('\n');
        QCOMPARE(lines.count(">>>>>>Send data<<<<<<<<\r"), 4);
        QCOMPARE(lines.count(">>>>>>Receive data<<<<<<<<\r"), 4);
        QCOMPARE(lines.count("55 \r"), 4);
        QCOMPARE(lines.count("Retry:3\r"), 1);
        // The trace dumps frames as rows of sixteen hex bytes, so the frame's first row must
        // appear as one line.
        const QByteArray frame = SerialFrame::encode(ScalePacket::build(1, 512, QByteArray(256, '\x01')));
        QVERIFY(lines.contains(frame.left(16).toHex(' ') + " \r"));
    }

    void broadcastAndItsResult()
    {
        QTemporaryDir dir;
        PtyPair pty(dir.path());
        QVERIFY(pty.start());
        const QString transcript = dir.filePath(QStringLiteral("transcript.txt"));
        SimProcess sim(simArguments(pty.scaleSide(), { QStringLiteral("--transcript"), transcript }));
        QVERIFY(sim.start());
        TPBusComm link;
        openOn(link, pty.pcSide(), 300);
        link.setRetryCount(1);
        link.setBroadCast(true);
        link.setBroadCastScaleType(TPBusComm::tbs5120);
        link.setBroadCastInterval(30);
        // Entry 2 is preset to Complete so the test can see Connect reset it to NotChecked.
        link.broadcastList()[0].ScaleNo = SerialNo;
        link.broadcastList()[2].ScaleNo = 87654321;
        link.broadcastList()[2].Status = TPBusComm::Complete;

        // Connect(0) with broadcast on addresses the list rather than one serial number.
        QVERIFY(link.Connect(0));
        QCOMPARE(link.broadcastList()[2].Status, quint8(TPBusComm::NotChecked));
        for (int i = 0; i < 5; ++i) {
            link.setBlockData(QByteArray(256, static_cast<char>(i)));
            QVERIFY(link.WriteBlock(1, static_cast<quint16>(512 + i)));
        }
        // broadcastCounter counts the five block writes sent during the broadcast.
        QCOMPARE(link.broadcastCounter(), 5);
        // Entry 0 is the simulator itself and reports all five packets; entry 1 has no ScaleNo and
        // stays NotChecked; entry 2 names a scale that is not there and ends NoAnswer.
        QVERIFY(link.QueryBroadcastResult(0));
        QCOMPARE(link.broadcastList()[0].Status, quint8(TPBusComm::Complete));
        QCOMPARE(link.broadcastList()[0].Count, 5);
        QVERIFY(link.QueryBroadcastResult(1));
        QCOMPARE(link.broadcastList()[1].Status, quint8(TPBusComm::NotChecked));
        QVERIFY(link.QueryBroadcastResult(2));
        QCOMPARE(link.broadcastList()[2].Status, quint8(TPBusComm::NoAnswer));
        // After Abort a result query fails.
        link.Abort();
        QVERIFY(!link.QueryBroadcastResult(2));
        QCOMPARE(sim.stop(), 0);

        const QList<QByteArray> lines = transcriptLines(transcript);
        QVERIFY(!lines.isEmpty());
        const QByteArray connect = QByteArray::fromHex(lines.first().mid(9));
        // In the connect packet, list entries fill four-byte BCD slots from byte 32, so entry 0 is
        // at 32, empty entry 1 is zeros at 36 and entry 2 is at 40.
        QCOMPARE(connect.left(4), QByteArray(4, '\0'));
        QCOMPARE(static_cast<quint8>(connect.at(11)), 0xA5);
        QCOMPARE(connect.mid(32, 4), IntToBcd(SerialNo, 8));
        QCOMPARE(connect.mid(36, 4), QByteArray(4, '\0'));
        QCOMPARE(connect.mid(40, 4), IntToBcd(87654321, 8));
        QCOMPARE(countStarting(lines, "01 "), 5);
        QCOMPARE(countStarting(lines, "0e 00021 "), 1);
    }

    void broadcastCountsMissingPackets()
    {
        QTemporaryDir dir;
        PtyPair pty(dir.path());
        QVERIFY(pty.start());
        // Dropping 30 percent of the packets with a fixed seed makes some broadcast writes go
        // missing, and always the same ones.
        SimProcess sim(simArguments(pty.scaleSide(), { QStringLiteral("--drop"), QStringLiteral("0.3"), QStringLiteral("--seed"), QStringLiteral("6") }));
        QVERIFY(sim.start());
        TPBusComm link;
        openOn(link, pty.pcSide(), 80);
        link.setRetryCount(10);
        link.setBroadCast(true);
        link.setBroadCastInterval(20);
        link.broadcastList()[0].ScaleNo = SerialNo;
        // Each of the three connects must succeed despite the drops; the ten retries give them the
        // room.
        for (int i = 0; i < 3; ++i)
            QVERIFY(link.Connect(0));
        for (int i = 0; i < 20; ++i)
            QVERIFY(link.WriteBlock(1, static_cast<quint16>(512 + i)));
        QVERIFY(link.QueryBroadcastResult(0));
        QCOMPARE(link.broadcastList()[0].Status, quint8(TPBusComm::PacketsMissing));
        // PacketsMissing comes with a count strictly between none and all twenty.
        QVERIFY(link.broadcastList()[0].Count > 0);
        QVERIFY(link.broadcastList()[0].Count < 20);
        QCOMPARE(sim.stop(), 0);
    }

    void abortFromAnotherThreadEndsTheWait()
    {
        QTemporaryDir dir;
        PtyPair pty(dir.path());
        QVERIFY(pty.start());
        // A silent scale that stops the link as soon as the frame's first bytes reach it. The
        // retry interval is far longer than the test may take, so only the stop ends the wait.
        QFile scaleSide(pty.scaleSide());
        QVERIFY(scaleSide.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        TPBusComm link;
        openOn(link, pty.pcSide(), 120000);
        link.setRetryCount(0);
        // Stays -1 unless the stopper thread saw bytes arrive and called Abort.
        std::atomic<qint64> abortedAt { -1 };
        QElapsedTimer clock;
        clock.start();
        std::thread stopper([&] {
            // Waits up to 30000 ms for the first bytes of the frame on the scale side.
            pollfd readable { static_cast<int>(scaleSide.handle()), POLLIN, 0 };
            if (poll(&readable, 1, 30000) == 1) {
                abortedAt = clock.elapsed();
                link.Abort();
            }
        });
        link.setBlockData(QByteArray(256, '\x01'));
        const bool written = link.WriteBlock(1, 512);
        const qint64 endedAt = clock.elapsed();
        // Joined before the checks so abortedAt holds its final value.
        stopper.join();
        QVERIFY(!written);
        QVERIFY2(abortedAt >= 0, "the frame never reached the scale's side");
        QCOMPARE(link.lastFailure().kind, TPBusComm::TFailure::Stopped);
        // WriteBlock must return within 5000 ms of the abort, far sooner than the retry interval.
        QVERIFY2(endedAt - abortedAt < 5000, qPrintable(QStringLiteral("%1 ms").arg(endedAt - abortedAt)));
    }

    void portThatDoesNotExistRaises()
    {
        // No openOn here: only mode and device name are set before OpenLink.
        TPBusComm link;
        link.setMode(TPBusComm::tmCOM);
        link.setCommName(QStringLiteral("/dev/tessra-no-such-port"));
        QVERIFY_THROWS_EXCEPTION(LinkError, link.OpenLink(true, QByteArray(), TPBusComm::DefaultUdpPort));
        // A failed open leaves the link inactive.
        QVERIFY(!link.isActive());
    }
};

QTEST_GUILESS_MAIN(TestSerialLink)
#include "tst_seriallink.moc"
