#include "FaultPlan.h"
#include "ScaleDevice.h"
#include "SimulatedScale.h"
#include "UdpFrontEnd.h"

#include "link/DatagramSocket.h"
#include "link/ScalePacket.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <array>
#include <memory>
#include <thread>
#include <vector>

// The simulator's UDP front end in process, on 127.0.37.x: several bound addresses answering
// for one scale at the same time, replies held back by the delay, and stopping.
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
    // The reply, or nothing after waitMs.
    QByteArray reply(int waitMs = 2000)
    {
        char buffer[512];
        const qint64 size = FSocket.receive(buffer, sizeof buffer, waitMs);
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
        constexpr int DelayMs = 300;
        ScaleDevice device(config());
        FaultPlan faults;
        faults.setDelayMs(DelayMs);
        SimulatedScale scale(device, faults);
        UdpFrontEnd frontEnd(scale);
        QString error;
        QVERIFY2(frontEnd.listen(QHostAddress(QStringLiteral("127.0.37.3")), Port, &error), qPrintable(error));

        Client client(QStringLiteral("127.0.37.3"));
        QElapsedTimer timer;
        timer.start();
        client.send(connectPacket());
        QThread::msleep(50);
        const qint64 secondSent = timer.elapsed();
        client.send(ScalePacket::build(0x0E, 3));
        QCOMPARE(client.reply(), QByteArray("\x02"));
        const qint64 firstReplied = timer.elapsed();
        QCOMPARE(client.reply().size(), ScalePacket::Size);
        const qint64 secondReplied = timer.elapsed();

        QVERIFY2(firstReplied >= DelayMs, qPrintable(QString::number(firstReplied)));
        QVERIFY2(secondReplied >= secondSent + DelayMs, qPrintable(QString::number(secondReplied)));
        // Taken when it came, not after the first reply's delay (which would answer at 2 × delay).
        QVERIFY2(secondReplied < 2 * DelayMs - 50, qPrintable(QString::number(secondReplied)));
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
