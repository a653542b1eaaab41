#include "FaultPlan.h"
#include "ScaleDevice.h"
#include "SimulatedScale.h"
#include "UdpFrontEnd.h"

#include "link/DatagramSocket.h"
#include "link/ScalePacket.h"

#include <QElapsedTimer>
#include <QTest>

#include <array>
#include <memory>
#include <thread>
#include <vector>

// The simulator's UDP front end in process, on 127.0.37.x: several bound addresses answering
// for one scale at the same time, replies held back by the delay, forged datagrams from another
// port or address, and stopping.
namespace {

constexpr qint32 SerialNo = 12345678;
constexpr quint16 Port = 5001;

QByteArray connectPacket()
{
    return ScalePacket::build(0x0E, 1, IntToBcd(SerialNo, 8));
}

QByteArray blockData(int n)
{
    return QByteArray(256, static_cast<char>(n));
}

QString hostOf(int pc)
{
    return QStringLiteral("127.0.37.%1").arg(10 + pc);
}

ScaleConfig config()
{
    ScaleConfig c;
    c.serialNo = SerialNo;
    return c;
}

// A PC's side: sends a packet to the scale at host and waits for one reply.
class Client
{
public:
    explicit Client(const QString& host) : FScale(DatagramSocket::Endpoint::of(QHostAddress(host), Port))
    {
        FSocket.bind(QHostAddress::AnyIPv4, 0);
    }
    void send(const QByteArray& packet) { FSocket.sendTo(packet, FScale); }
    // The reply, or nothing after waitMs; its sender into from when given.
    QByteArray reply(int waitMs = 2000, DatagramSocket::Endpoint* from = nullptr)
    {
        char buffer[512];
        const qint64 size = FSocket.receive(buffer, sizeof buffer, waitMs, from);
        return size < 0 ? QByteArray() : QByteArray(buffer, size);
    }
    QByteArray exchange(const QByteArray& packet)
    {
        send(packet);
        return reply();
    }

private:
    DatagramSocket FSocket;
    DatagramSocket::Endpoint FScale;
};

} // namespace

class TestUdpFrontEnd : public QObject
{
    Q_OBJECT
private slots:
    void addressesAnswerForOneScaleAtOnce()
    {
        // Enough packets from PCs on every CPU that the front ends' threads meet in the scale.
        constexpr int PCs = 4;
        constexpr int Writes = 2000;
        ScaleDevice device(config());
        int accepted = 0;
        device.setAcceptedHandler([&accepted](const QByteArray&) { ++accepted; });
        FaultPlan faults;
        SimulatedScale scale(device, faults);
        std::vector<std::unique_ptr<UdpFrontEnd>> frontEnds;
        for (int pc = 0; pc < PCs; ++pc) {
            frontEnds.push_back(std::make_unique<UdpFrontEnd>(scale));
            QString error;
            QVERIFY2(frontEnds.back()->listen(QHostAddress(hostOf(pc)), Port, &error), qPrintable(error));
        }

        // Each PC writes its own blocks through its own address; every packet must be acknowledged.
        std::array<int, PCs> acknowledged {};
        const auto writer = [&acknowledged](int pc) {
            Client client(hostOf(pc));
            acknowledged[pc] += client.exchange(connectPacket()) == "\x02" ? 1 : 0;
            for (int i = 0; i < Writes; ++i) {
                const auto block = static_cast<quint16>(10000 * pc + i);
                acknowledged[pc] += client.exchange(ScalePacket::build(1, block, blockData(i))) == "\x02" ? 1 : 0;
            }
        };
        std::vector<std::thread> writers;
        for (int pc = 0; pc < PCs; ++pc)
            writers.emplace_back(writer, pc);
        for (std::thread& thread : writers)
            thread.join();
        frontEnds.clear();

        for (int pc = 0; pc < PCs; ++pc)
            QCOMPARE(acknowledged[pc], Writes + 1);
        QCOMPARE(accepted, PCs * (Writes + 1));
        QCOMPARE(scale.statistics().received, PCs * (Writes + 1));
        QCOMPARE(device.data().memory.size(), PCs * Writes);
        for (int pc = 0; pc < PCs; ++pc) {
            for (int i = 0; i < Writes; ++i)
                QCOMPARE(device.data().memory.value(static_cast<quint16>(10000 * pc + i)), blockData(i));
        }
    }

    void heldRepliesDoNotHoldBackLaterPackets()
    {
        // Long enough that, had the front end waited out the first reply before taking the next
        // packet, that reply would be out before the second packet is counted.
        constexpr int DelayMs = 2000;
        ScaleDevice device(config());
        FaultPlan faults;
        faults.setDelayMs(DelayMs);
        SimulatedScale scale(device, faults);
        UdpFrontEnd frontEnd(scale);
        QString error;
        QVERIFY2(frontEnd.listen(QHostAddress(QStringLiteral("127.0.37.3")), Port, &error), qPrintable(error));

        Client client(QStringLiteral("127.0.37.3"));
        client.send(connectPacket());
        QTRY_COMPARE(scale.statistics().received, 1);
        client.send(ScalePacket::build(0x0E, 3));
        QTRY_COMPARE(scale.statistics().received, 2);
        QCOMPARE(client.reply(0), QByteArray());
        // Then both replies, in the order of the packets.
        QCOMPARE(client.reply(DelayMs + 5000), QByteArray("\x02"));
        QCOMPARE(client.reply(DelayMs + 5000).size(), ScalePacket::Size);
    }

    void forgedDatagramsComeFirstFromAnotherSender_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("forgedFrom");
        QTest::addColumn<bool>("acknowledgement");
        QTest::newRow("fake acknowledgement, another port") << int(FailureMode::FakeAck) << QString() << true;
        QTest::newRow("fake acknowledgement, another address") << int(FailureMode::FakeAck) << QStringLiteral("127.0.37.99") << true;
        QTest::newRow("stray, another port") << int(FailureMode::Stray) << QString() << false;
    }
    void forgedDatagramsComeFirstFromAnotherSender()
    {
        QFETCH(int, mode);
        QFETCH(QString, forgedFrom);
        QFETCH(bool, acknowledgement);
        ScaleDevice device(config());
        FaultPlan faults;
        faults.setRate(FailureMode(mode), 1.0);
        // Lost packets still bring the forged datagram.
        faults.setRate(FailureMode::Drop, 1.0);
        faults.setDropLimit(1);
        SimulatedScale scale(device, faults);
        UdpFrontEnd frontEnd(scale);
        QString error;
        const QHostAddress address(QStringLiteral("127.0.37.5"));
        QVERIFY2(frontEnd.listen(address, Port, &error, forgedFrom.isEmpty() ? QHostAddress() : QHostAddress(forgedFrom)), qPrintable(error));
        const DatagramSocket::Endpoint scaleEnd = DatagramSocket::Endpoint::of(address, Port);

        Client client(QStringLiteral("127.0.37.5"));
        QList<QByteArray> forged;
        for (int packet = 0; packet < 2; ++packet) {
            client.send(connectPacket());
            DatagramSocket::Endpoint from;
            forged.append(client.reply(2000, &from));
            QVERIFY(!from.sameAs(scaleEnd));
            const QHostAddress expected = forgedFrom.isEmpty() ? address : QHostAddress(forgedFrom);
            QVERIFY2(from.toString().startsWith(expected.toString() + QLatin1Char(':')), qPrintable(from.toString()));
        }
        // The second packet got through: its own reply follows the forged one.
        DatagramSocket::Endpoint from;
        QCOMPARE(client.reply(2000, &from), QByteArray("\x02"));
        QVERIFY(from.sameAs(scaleEnd));
        if (acknowledgement)
            QCOMPARE(forged, (QList<QByteArray> { "\x02", "\x02" }));
        for (const QByteArray& datagram : forged)
            QVERIFY(!datagram.isEmpty());
        const SimulatedScale::Statistics statistics = scale.statistics();
        QCOMPARE(acknowledgement ? statistics.fakeAcks : statistics.strays, 2);
        QCOMPARE(statistics.dropped, 1);
    }

    void stopEndsTheThreadPromptly()
    {
        ScaleDevice device(config());
        FaultPlan faults;
        SimulatedScale scale(device, faults);
        UdpFrontEnd frontEnd(scale);
        QString error;
        QVERIFY2(frontEnd.listen(QHostAddress(QStringLiteral("127.0.37.4")), Port, &error), qPrintable(error));
        Client client(QStringLiteral("127.0.37.4"));
        QCOMPARE(client.exchange(connectPacket()), QByteArray("\x02"));

        QElapsedTimer timer;
        timer.start();
        frontEnd.stop();
        QVERIFY2(timer.elapsed() < UdpFrontEnd::StopCheckMs + 1000, qPrintable(QString::number(timer.elapsed())));
        client.send(connectPacket());
        QCOMPARE(client.reply(200), QByteArray());
        QCOMPARE(scale.statistics().received, 1);
    }
};

QTEST_GUILESS_MAIN(TestUdpFrontEnd)
#include "tst_udpfrontend.moc"
