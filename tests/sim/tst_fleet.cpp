/*
 * Tests for a simulator that serves several scales from one process. parseFleet turns a command
 * line into SimOptions, a Simulator is started on them, and Pc plays the PC side over UDP: it
 * sends packets to each scale's address on port 5001 and reads the replies back. After finish, the
 * state directory and per-scale transcript files can be checked. A second Simulator built on the
 * same options then starts from what each scale saved. The simulator's scales are looked up by
 * index in address order, so scale 0 is First.
 */
#include "FaultPlan.h"
#include "ScaleDevice.h"
#include "ScaleRequests.h"
#include "SimOptions.h"
#include "SimRecords.h"
#include "SimulatedScale.h"
#include "Simulator.h"

#include "link/DatagramSocket.h"
#include "link/ScaleCommands.h"
#include "link/ScalePacket.h"

#include <QTemporaryDir>
#include <QTest>

#include <optional>

// A fleet of simulated scales in one process, one per address on 127.0.38.x: its command line,
// each scale's own memory, state directory, transcript and option values, and replies held back
// for one scale while the others answer.
namespace {

const QString First = QStringLiteral("127.0.38.2");
const QString Second = QStringLiteral("127.0.38.3");
const QString Third = QStringLiteral("127.0.38.4");

qint32 numberOf(const QString& address)
{
    return static_cast<qint32>(QHostAddress(address).toIPv4Address());
}

std::optional<SimOptions> parseFleet(const QStringList& extra, QString* error)
{
    return SimOptions::parse(QStringList { "sim", "--fleet", First + QLatin1Char('-') + Third, "--class", "5120", "--kind", "LB" } + extra, error);
}

// Payload of the ReadPage control command whose reply carries a scale's capability page.
const QByteArray CapabilityRequest("\xFF\x0F\x00", 3);

// A PC's socket: sends to any scale of the fleet and takes the replies as they come, letting
// the event loop that serves the fleet run meanwhile.
class Pc
{
public:
    Pc() { FSocket.bind(QHostAddress(QStringLiteral("127.0.38.1")), 0); }
    void send(const QString& scale, const QByteArray& packet) { FSocket.sendTo(packet, DatagramSocket::Endpoint::of(QHostAddress(scale), 5001)); }
    // The next datagram and the address it came from; empty when none came within waitMs.
    QPair<QString, QByteArray> next(int waitMs = 10000)
    {
        char buffer[512];
        DatagramSocket::Endpoint from;
        qint64 size = -1;
        // The receive is polled with a zero timeout, so qWaitFor keeps running the event loop
        // between tries, as the simulator's sockets need it to answer.
        if (!QTest::qWaitFor([&] { return (size = FSocket.receive(buffer, sizeof buffer, 0, &from)) >= 0; }, waitMs))
            return {};
        // The endpoint text is cut at its first colon to drop the port, leaving an address that
        // compares with First, Second or Third.
        return { from.toString().section(QLatin1Char(':'), 0, 0), QByteArray(buffer, size) };
    }
    // Takes the next datagram from any scale, so the reply is only the asked scale's when no other
    // reply is still on its way.
    QByteArray exchange(const QString& scale, const QByteArray& packet)
    {
        send(scale, packet);
        return next().second;
    }

private:
    DatagramSocket FSocket;
};

// A device with default settings apart from its PLU class gives the capability bytes a fleet scale
// of that class should send back.
QByteArray capabilitiesOf(ScaleConfig::PluClass pluClass)
{
    ScaleConfig config;
    config.pluClass = pluClass;
    return ScaleDevice(config).capabilityData();
}

} // namespace

class TestFleet : public QObject
{
    Q_OBJECT

private slots:
    // Each row appends arguments to the base fleet. A non-empty error is text the parse message
    // must contain; otherwise delays and drops list the expected values for the three scales in
    // address order. A value written as value@address sets one scale only, whatever its place
    // among the arguments.
    void fleetOptions_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<int>>("delays");
        QTest::addColumn<QList<double>>("drops");
        QTest::newRow("plain values for every scale")
            << QStringList { "--delay", "5", "--drop", "0.2" } << QString() << QList<int> { 5, 5, 5 } << QList<double> { 0.2, 0.2, 0.2 };
        QTest::newRow("one scale's own value replaces the plain one, given before or after")
            << QStringList { "--delay", "40@127.0.38.3", "--delay", "5", "--drop", "0.1", "--drop", "0.5@127.0.38.4" } << QString()
            << QList<int> { 5, 40, 5 } << QList<double> { 0.1, 0.1, 0.5 };
        QTest::newRow("an address no scale of the fleet has")
            << QStringList { "--delay", "40@127.0.38.9" } << QStringLiteral("no scale has the address 127.0.38.9") << QList<int> {}
            << QList<double> {};
        QTest::newRow("a scale named by a number") << QStringList { "--delay", "40@13" } << QStringLiteral("no scale has the address 13")
                                                   << QList<int> {} << QList<double> {};
        QTest::newRow("not an address") << QStringList { "--drop", "0.1@127.0.38" } << QStringLiteral("not an IPv4 address")
                                        << QList<int> {} << QList<double> {};
        QTest::newRow("a model one scale cannot report") << QStringList { "--kind", "LS@127.0.38.3" }
                                                         << QStringLiteral("--class nolimit: scales of class 1024 and 5120 report LB (scale 127.0.38.3)")
                                                         << QList<int> {} << QList<double> {};
        QTest::newRow("with --udp") << QStringList { "--udp", "127.0.38.9:5001" } << QStringLiteral("no --udp, --serial or --serial-no")
                                    << QList<int> {} << QList<double> {};
        QTest::newRow("with --serial-no") << QStringList { "--serial-no", "7" } << QStringLiteral("no --udp, --serial or --serial-no")
                                          << QList<int> {} << QList<double> {};
        QTest::newRow("the last address before the first") << QStringList { "--fleet", "127.0.38.4-127.0.38.2" }
                                                            << QStringLiteral("the last address comes before the first") << QList<int> {}
                                                            << QList<double> {};
        QTest::newRow("more scales than a fleet holds") << QStringList { "--fleet", "127.0.38.0-127.0.39.0" }
                                                        << QStringLiteral("more than 256 scales") << QList<int> {} << QList<double> {};
        QTest::newRow("not a range") << QStringList { "--fleet", "127.0.38.2-" } << QStringLiteral("give FIRST-LAST") << QList<int> {}
                                     << QList<double> {};
    }
    // Each scale's values are read back by applying its faults to a fresh FaultPlan. Every scale's
    // serial number must equal its address as a number, for example 2130716162 for First.
    void fleetOptions()
    {
        QFETCH(QStringList, extra);
        QFETCH(QString, error);
        QFETCH(QList<int>, delays);
        QFETCH(QList<double>, drops);
        QString message;
        const std::optional<SimOptions> options = parseFleet(extra, &message);
        if (!error.isEmpty()) {
            QVERIFY(!options);
            QVERIFY2(message.contains(error), qPrintable(message));
            return;
        }
        QVERIFY2(options, qPrintable(message));
        QCOMPARE(options->scaleNames(), (QStringList { First, Second, Third }));
        for (int i = 0; i < 3; ++i) {
            const QString scale = options->scaleNames().at(i);
            FaultPlan plan;
            options->applyFaults(plan, scale);
            QCOMPARE(plan.delayMs(), delays.at(i));
            QCOMPARE(plan.rate(FailureMode::Drop), drops.at(i));
            QCOMPARE(options->configOf(scale).serialNo, numberOf(scale));
        }
    }

    void fleetScalesKeepTheirOwnMemoryStateAndTranscript()
    {
        QTemporaryDir folder;
        const QString state = folder.filePath(QStringLiteral("state"));
        const QString transcript = folder.filePath(QStringLiteral("sim.log"));
        QString error;
        const std::optional<SimOptions> options =
            parseFleet({ "--state", state, "--transcript", transcript, "--class", "1024@127.0.38.3" }, &error);
        QVERIFY2(options, qPrintable(error));
        Simulator simulator(*options);
        QVERIFY2(simulator.start(&error), qPrintable(error));

        // The same block address written with different data on two scales; the third is left alone.
        Pc pc;
        const QList<QString> written { First, Second };
        for (int i = 0; i < written.size(); ++i) {
            const QString& scale = written.at(i);
            // A connect naming another scale's address is not this scale's.
            pc.send(scale, connectPacket(numberOf(written.at(1 - i))));
            QCOMPARE(pc.exchange(scale, connectPacket(numberOf(scale))), QByteArray("\x02"));
            // Block 700 gets 256 bytes of 'a' on the first scale and 'b' on the second, so the
            // saved memory shows which scale kept what.
            QCOMPARE(pc.exchange(scale, ScalePacket::build(1, 700, QByteArray(256, char('a' + i)))), QByteArray("\x02"));
        }
        // Each reports the model its own options give.
        QCOMPARE(pc.exchange(First, ScalePacket::build(ScaleCommand::ControlCommand, ScaleCommand::ReadPage, CapabilityRequest)).mid(3, 256),
                 capabilitiesOf(ScaleConfig::PluClass::Plu5120));
        QCOMPARE(pc.exchange(Second, ScalePacket::build(ScaleCommand::ControlCommand, ScaleCommand::ReadPage, CapabilityRequest)).mid(3, 256),
                 capabilitiesOf(ScaleConfig::PluClass::Plu1024));
        QTextStream report(stdout);
        QVERIFY2(simulator.finish(report, &error), qPrintable(error));
        // Four for the first scale: the other scale's connect, its own connect, the write and the
        // capability read.
        QCOMPARE(simulator.scale(0).statistics().received, 4);
        QCOMPARE(simulator.scale(2).statistics().received, 0);

        for (int i = 0; i < written.size(); ++i) {
            const QString& scale = written.at(i);
            // The transcript path sim.log becomes one file per scale with the address inserted,
            // such as sim-127.0.38.2.log. The first line is the connect, carrying the address as 8
            // BCD digits in hex.
            const QList<QByteArray> lines = transcriptLines(folder.filePath(QStringLiteral("sim-%1.log").arg(scale)));
            QCOMPARE(lines.size(), 3);
            QVERIFY(lines.at(0).startsWith("0e 00001 " + IntToBcd(numberOf(scale), 8).toHex()));
            QCOMPARE(lines.at(1), transcriptLine(1, 700, QByteArray(256, char('a' + i))));
            // The state directory keeps one entry per scale, named by its address, holding only
            // the blocks written.
            QCOMPARE(savedMemory(state + QLatin1Char('/') + scale), (QMap<int, QByteArray> { { 700, QByteArray(256, char('a' + i)) } }));
        }
        QVERIFY(transcriptLines(folder.filePath(QStringLiteral("sim-%1.log").arg(Third))).isEmpty());
        QVERIFY(savedMemory(state + QLatin1Char('/') + Third).isEmpty());

        // A new fleet on the same state starts with each scale's own memory.
        Simulator again(*options);
        QVERIFY2(again.start(&error), qPrintable(error));
        QCOMPARE(again.device(0).data().memory.value(700), QByteArray(256, 'a'));
        QCOMPARE(again.device(1).data().memory.value(700), QByteArray(256, 'b'));
        QVERIFY(again.device(2).data().memory.isEmpty());
    }

    void oneScalesDelayHoldsBackNoOtherReply()
    {
        // Long beside a round trip on loopback, so the reply of the scale without a delay comes
        // first unless the fleet waits out the first scale's delay before it serves the second.
        constexpr int DelayMs = 3000;
        QString error;
        const std::optional<SimOptions> options = parseFleet({ "--delay", QStringLiteral("%1@%2").arg(DelayMs).arg(First) }, &error);
        QVERIFY2(options, qPrintable(error));
        Simulator simulator(*options);
        QVERIFY2(simulator.start(&error), qPrintable(error));

        Pc pc;
        pc.send(First, connectPacket(numberOf(First)));
        // Waiting until the first scale has counted its connect puts that request in before the
        // second is sent. The second reply arriving first then shows that the first scale's delay
        // held back only its own reply.
        QTRY_COMPARE(simulator.scale(0).statistics().received, 1);
        pc.send(Second, connectPacket(numberOf(Second)));
        QCOMPARE(pc.next(), qMakePair(Second, QByteArray("\x02")));
        // The wait covers the delay plus the same ten-second margin the first reply had.
        QCOMPARE(pc.next(DelayMs + 10000), qMakePair(First, QByteArray("\x02")));
        QTextStream report(stdout);
        QVERIFY2(simulator.finish(report, &error), qPrintable(error));
    }

    void aBusyAddressIsTold()
    {
        QString error;
        const std::optional<SimOptions> options = parseFleet({}, &error);
        QVERIFY2(options, qPrintable(error));
        DatagramSocket taken;
        // With the second scale's address and port already bound, start fails. Its error names the
        // socket that could not bind, as protocol, address and port.
        QVERIFY(taken.bind(QHostAddress(Second), 5001));
        Simulator simulator(*options);
        QVERIFY(!simulator.start(&error));
        QVERIFY2(error.startsWith(QStringLiteral("udp 127.0.38.3:5001: ")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestFleet)
#include "tst_fleet.moc"
