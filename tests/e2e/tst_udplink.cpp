#include "RecordingStatusSink.h"
#include "SimProcess.h"

#include "link/FirmwareNumber.h"
#include "link/LinkError.h"
#include "link/ScaleCapabilities.h"
#include "link/ScaleNumber.h"
#include "link/ScalePacket.h"
#include "link/TPBusComm.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <atomic>
#include <chrono>
#include <thread>

// TPBusComm over real UDP on loopback against tessra-scale-sim processes (127.0.31.x:5001).
namespace {

QByteArray host(int n)
{
    return "127.0.31." + QByteArray::number(n);
}

QStringList simArguments(int n, const QStringList& extra = {})
{
    return QStringList { QStringLiteral("--udp"), QString::fromLatin1(host(n)) + QStringLiteral(":5001"),
                         QStringLiteral("--serial-no"), QStringLiteral("12345678"), QStringLiteral("--class"),
                         QStringLiteral("1024"), QStringLiteral("--kind"), QStringLiteral("LB") }
        + extra;
}

void aimAt(TPBusComm& link, int n, int retryInterval)
{
    link.setMode(TPBusComm::tmTCPIP);
    link.OpenLink(true, host(n), TPBusComm::DefaultUdpPort);
    link.setRetryInterval(retryInterval);
}

qint32 numberOf(int n)
{
    return AddressToScaleNo(host(n), true);
}

QByteArray pageRequest(quint16 page)
{
    return QByteArray(1, static_cast<char>(page & 0xFF)) + QByteArray(1, static_cast<char>(page >> 8)) + QByteArray(1, '\0');
}

QByteArray pattern(int seed)
{
    QByteArray data(256, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * seed + seed);
    return data;
}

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

class TestUdpLink : public QObject
{
    Q_OBJECT
private slots:
    void sessionReachesTheScale()
    {
        QTemporaryDir dir;
        const QString transcript = dir.filePath(QStringLiteral("transcript.txt"));
        const QString state = dir.filePath(QStringLiteral("state"));
        SimProcess sim(simArguments(2, { QStringLiteral("--transcript"), transcript, QStringLiteral("--state"), state,
                                         QStringLiteral("--firmware"), QStringLiteral("5472") }));
        QVERIFY(sim.start());
        TPBusComm link;
        link.setClock([] { return QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)); });
        link.SetBaudRate(TPBusComm::tbr38400);
        aimAt(link, 2, 500);

        QVERIFY(link.Connect(numberOf(2)));
        for (int i = 0; i < 3; ++i) {
            link.setBlockData(pattern(i + 1));
            QVERIFY(link.WriteBlock(1, static_cast<quint16>(512 + i)));
        }
        link.setBlockData(pageRequest(513));
        QVERIFY(link.ReadBlock(0x0E, 3));
        QCOMPARE(link.blockData(), pattern(2));
        RecordingStatusSink status;
        ScaleCapabilities caps;
        QVERIFY(ReadCapabilities(link, caps, status, 0));
        QCOMPARE(status.lines, QStringList({ "Scale PLU Type: 1024 PLU", "Scale Message Type: 197 Message" }));
        QCOMPARE(ReadFirmwareNumber(link), std::optional<int>(5472));
        QVERIFY(link.Disconnect(numberOf(2)));
        QCOMPARE(sim.stop(), 0);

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
        QList<QByteArray> lines = readLines(transcript);
        for (QByteArray& line : lines)
            line = line.left(17);
        QCOMPARE(lines, QList<QByteArray>({ "0e 00001 " + IntToBcd(numberOf(13), 8).toHex(), "0f 00000 34120000",
                                            "0e 00001 " + IntToBcd(numberOf(13), 8).toHex(), "0f 00000 34120000",
                                            "0f 00032 " + pattern(7).left(4).toHex(), "0f 00001 34120000" }));
    }

    void dropRateStillCompletes()
    {
        SimProcess sim(simArguments(3, { QStringLiteral("--drop"), QStringLiteral("0.3"), QStringLiteral("--seed"), QStringLiteral("4") }));
        QVERIFY(sim.start());
        TPBusComm link;
        aimAt(link, 3, 40);
        link.setRetryCount(10);
        QVERIFY(link.Connect(numberOf(3)));
        for (int i = 0; i < 30; ++i) {
            link.setBlockData(pattern(i + 5));
            QVERIFY(link.WriteBlock(1, static_cast<quint16>(600 + i)));
            link.setBlockData(pageRequest(static_cast<quint16>(600 + i)));
            QVERIFY(link.ReadBlock(0x0E, 3));
            QCOMPARE(link.blockData(), pattern(i + 5));
        }
        QVERIFY(link.Disconnect(numberOf(3)));
        QCOMPARE(sim.stop(), 0);
        QVERIFY(sim.statistic(QStringLiteral("dropped")) > 10);
    }

    void silentScaleGetsRetryCountPlusOneDatagrams_data()
    {
        QTest::addColumn<int>("retryCount");
        QTest::newRow("no repeat") << 0;
        QTest::newRow("default") << 6;
        QTest::newRow("most") << 10;
    }
    void silentScaleGetsRetryCountPlusOneDatagrams()
    {
        QFETCH(int, retryCount);
        SimProcess sim(simArguments(4, { QStringLiteral("--drop"), QStringLiteral("1") }));
        QVERIFY(sim.start());
        TPBusComm link;
        aimAt(link, 4, 20);
        link.setRetryCount(retryCount);
        const QByteArray packet = ScalePacket::build(0x0E, 1, IntToBcd(12345678, 8));
        QCOMPARE(link.Transact(reinterpret_cast<const quint8*>(packet.constData()), packet.size()), int(TPBusComm::ResultNoReply));
        QVERIFY(!link.Connect(numberOf(4)));
        QVERIFY(link.aborted());
        QCOMPARE(sim.stop(), 0);
        QCOMPARE(sim.statistic(QStringLiteral("received")), 2 * (retryCount + 1));
    }

    void refusalEndsAtOnce()
    {
        SimProcess sim(simArguments(5, { QStringLiteral("--refuse"), QStringLiteral("1") }));
        QVERIFY(sim.start());
        TPBusComm link;
        aimAt(link, 5, 2000);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!link.Connect(numberOf(5)));
        QVERIFY(timer.elapsed() < 1000);
        QVERIFY(link.aborted());
        QCOMPARE(sim.stop(), 0);
        QCOMPARE(sim.statistic(QStringLiteral("received")), 1);
    }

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
        QVERIFY(!link.ReadBlock(1, 512));
        link.clearDataBlock();
        QVERIFY(!link.WriteBlock(0x0E, 3));
        QVERIFY(link.aborted());
        link.setBlockData(pageRequest(0));
        QVERIFY(link.ReadBlock(0x0E, 3));
        QVERIFY(!link.aborted());
        QCOMPARE(sim.stop(), 0);
    }

    void abortFromAnotherThreadEndsTheWait()
    {
        SimProcess sim(simArguments(7, { QStringLiteral("--drop"), QStringLiteral("1") }));
        QVERIFY(sim.start());
        TPBusComm link;
        aimAt(link, 7, 5000);
        link.setRetryCount(0);
        std::atomic<qint64> abortedAt { 0 };
        QElapsedTimer clock;
        clock.start();
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            abortedAt = clock.nsecsElapsed();
            link.Abort();
        });
        const bool connected = link.Connect(numberOf(7));
        const qint64 endedAt = clock.nsecsElapsed();
        stopper.join();
        QVERIFY(!connected);
        QVERIFY(link.stopRequested());
        QVERIFY2(endedAt - abortedAt < 50'000'000, qPrintable(QStringLiteral("%1 ms").arg((endedAt - abortedAt) / 1e6)));

        // The stop holds for later packets until the link is opened again.
        clock.restart();
        QVERIFY(!link.Connect(numberOf(7)));
        QVERIFY(clock.elapsed() < 50);
        link.setRetryInterval(20);
        aimAt(link, 7, 20);
        QVERIFY(!link.stopRequested());
        QVERIFY(!link.Connect(numberOf(7)));
        QCOMPARE(sim.stop(), 0);
        QCOMPARE(sim.statistic(QStringLiteral("received")), 2);
    }

    void lateReplyIsNotTakenForTheNextPacket()
    {
        SimProcess sim(simArguments(8, { QStringLiteral("--delay"), QStringLiteral("150") }));
        QVERIFY(sim.start());
        TPBusComm link;
        aimAt(link, 8, 600);
        QVERIFY(link.Connect(numberOf(8)));
        link.setRetryInterval(100);
        link.setRetryCount(0);
        link.setBlockData(pattern(3));
        QVERIFY(!link.WriteBlock(1, 700));
        // Long enough for the late acknowledgement to be waiting even on a busy machine.
        QThread::msleep(400);
        link.setRetryInterval(600);
        link.setBlockData(pageRequest(700));
        QVERIFY(link.ReadBlock(0x0E, 3));
        QCOMPARE(link.blockData(), pattern(3));
        QCOMPARE(sim.stop(), 0);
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

        aimAt(link, 10, 20);
        link.setRetryCount(1);
        QVERIFY(!link.Connect(numberOf(10)));
        lines = readLines(log);
        QCOMPARE(lines.count("udp1.Binding.Readable=false\r"), 2);
        QCOMPARE(lines.last(), QByteArray("ARetryCnt>FRetryCount\r"));
        QCOMPARE(link.traceLines().size(), lines.size());
    }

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
        QRandomGenerator random(3);
        QUdpSocket sender;
        for (int size = 0; size <= 400; ++size) {
            QByteArray junk(size, '\0');
            for (char& c : junk)
                c = static_cast<char>(random.bounded(256));
            sender.writeDatagram(junk, QHostAddress(QString::fromLatin1(host(11))), 5001);
        }
        TPBusComm link;
        aimAt(link, 11, 500);
        QVERIFY(link.Connect(numberOf(11)));
        QCOMPARE(sim.stop(), 0);

        // A "scale" that answers every packet with junk of a growing length.
        std::atomic<bool> done { false };
        std::thread junkScale([&done] {
            QUdpSocket socket;
            if (!socket.bind(QHostAddress(QStringLiteral("127.0.31.12")), 5001))
                return;
            QRandomGenerator junkRandom(9);
            int size = 0;
            while (!done && size <= 400) {
                if (!socket.waitForReadyRead(20))
                    continue;
                const QNetworkDatagram request = socket.receiveDatagram();
                QByteArray junk(size++, '\0');
                for (char& c : junk)
                    c = static_cast<char>(junkRandom.bounded(256));
                socket.writeDatagram(junk, request.senderAddress(), static_cast<quint16>(request.senderPort()));
            }
        });
        QThread::msleep(50);
        aimAt(link, 12, 100);
        link.setRetryCount(0);
        int answered = 0;
        for (int i = 0; i <= 400; ++i) {
            link.setBlockData(pageRequest(0));
            const bool read = link.ReadBlock(0x0E, 3);
            answered += read ? 1 : 0;
        }
        done = true;
        junkScale.join();
        QVERIFY(answered > 300);
    }
};

QTEST_GUILESS_MAIN(TestUdpLink)
#include "tst_udplink.moc"
