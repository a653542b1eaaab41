/*
 * Drives a `SimulatedBus` of scales numbered 11, 12 and 13 with raw packets and checks which
 * scales reply and what each one stores. The helpers build the broadcast connect packet and the
 * result query by hand, and `countIn` reads the packet count from a result reply. `Bus` turns a
 * serial number into the node index the bus uses. The last tests go through `SimOptions::parse`
 * and check the per-scale fault rates and file paths it derives from `--serial-no`.
 */
#include "ScaleBus.h"
#include "ScaleDevice.h"
#include "ScaleRequests.h"
#include "SimOptions.h"
#include "SimulatedBus.h"
#include "SimulatedScale.h"

#include "link/ScalePacket.h"

#include <QTest>

#include <memory>
#include <vector>

// Several simulated scales on one serial line: only the connected one answers, every scale named
// in a broadcast counts its packets, and failure modes can strike one scale alone. Also the
// command line that sets such a bus up.
namespace {

// Fills 4-byte BCD serial-number slots from byte 35 of a control function 1 packet, one slot per
// listed scale. It then seals the packet again, because the replaced bytes would otherwise fail
// the checksum.
QByteArray broadcastConnect(const QList<qint32>& listed)
{
    QByteArray packet = ScalePacket::build(0x0E, 1);
    for (qsizetype i = 0; i < listed.size(); ++i)
        packet.replace(35 + 4 * i, 4, IntToBcd(listed.at(i), 8));
    ScalePacket::seal(reinterpret_cast<quint8*>(packet.data()));
    return packet;
}

// A control function 21 packet naming one scale by its BCD serial number; only that scale's node
// should answer.
QByteArray resultQuery(qint32 number)
{
    return ScalePacket::build(0x0E, 21, IntToBcd(number, 8));
}

int countIn(const SimulatedScale::Outcome& reply)
{
    // The count is little-endian in data bytes 4 and 5 of the reply. For example, bytes 05 00 give
    // 5.
    return quint8(reply.bytes.at(ScalePacket::DataOffset + 4)) | (quint8(reply.bytes.at(ScalePacket::DataOffset + 5)) << 8);
}

// Scales 11, 12 and 13 on one bus, each with its own fault plan.
struct Bus : SimulatedBus {
    Bus() : SimulatedBus({ 11, 12, 13 }) {}
    // Serial numbers start at 11 and the bus orders its nodes as given, so 11, 12 and 13 map to
    // nodes 0, 1 and 2.
    Node& scale(qint32 number) { return SimulatedBus::scale(number - 11); }
};

} // namespace

class TestScaleBus : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheConnectedScaleAnswers()
    {
        Bus bus;
        QCOMPARE(bus.bus.process(connectPacket(12)).size(), 1);
        // A page read of page 0x0FFF in bank 0, in the same layout as a page request: low byte,
        // high byte, bank times 16.
        const QByteArray read = ScalePacket::build(0x0E, 3, QByteArray("\xFF\x0F\x00", 3));
        const QList<SimulatedScale::Outcome> replies = bus.bus.process(read);
        QCOMPARE(replies.size(), 1);
        QCOMPARE(replies.first().bytes.size(), ScalePacket::Size);
        QVERIFY(bus.scale(12).device.connected());

        // Connecting another scale ends the first one's session: the next read has one answer.
        QCOMPARE(bus.bus.process(connectPacket(13)).size(), 1);
        // The connect for scale 13 reaches every scale on the line, so scale 12 drops its session
        // even though only 13 replied.
        QVERIFY(!bus.scale(12).device.connected());
        QCOMPARE(bus.bus.process(read).size(), 1);

        // The default number names no scale of a bus, and an unknown number none either.
        QVERIFY(bus.bus.process(connectPacket(1234)).isEmpty());
        // Even with no reply, the default-number connect still ended scale 13's session, which is
        // why the later read below gets no answer.
        QVERIFY(!bus.scale(13).device.connected());
        QVERIFY(bus.bus.process(connectPacket(99)).isEmpty());
        QVERIFY(bus.bus.process(read).isEmpty());
    }

    void everyListedScaleCountsTheBroadcast()
    {
        Bus bus;
        // A broadcast connect draws no reply from any scale, since several scales would otherwise
        // answer at once on one line.
        QVERIFY(bus.bus.process(broadcastConnect({ 11, 13 })).isEmpty());
        for (int i = 0; i < 5; ++i)
            QVERIFY(bus.bus.process(ScalePacket::build(1, static_cast<quint16>(512 + i), QByteArray(256, '\x21'))).isEmpty());
        // Control function 34 draws no reply either. The counts are only read afterwards, one
        // scale at a time, through the result query.
        QVERIFY(bus.bus.process(ScalePacket::build(0x0E, 34)).isEmpty());

        for (const qint32 number : { 11, 13 }) {
            const QList<SimulatedScale::Outcome> replies = bus.bus.process(resultQuery(number));
            QCOMPARE(replies.size(), 1);
            QCOMPARE(countIn(replies.first()), 5);
            QCOMPARE(bus.scale(number).device.data().memory.size(), 5);
        }
        QVERIFY(!bus.scale(12).device.inBroadcast());
        QVERIFY(bus.scale(12).device.data().memory.isEmpty());
        // Scale 12 was not listed, so it neither stored the pages nor answers a result query.
        QVERIFY(bus.bus.process(resultQuery(12)).isEmpty());
    }

    void oneScaleMissesPackets()
    {
        Bus bus;
        QVERIFY(bus.bus.process(broadcastConnect({ 11, 12, 13 })).isEmpty());
        // Scale 13 loses the next two packets, then none.
        bus.scale(13).faults.setRate(FailureMode::Drop, 1.0);
        // With rate 1.0 every packet would be dropped. The limit stops the drops after two, so
        // scale 13 keeps four of the six pages and still answers its own result query.
        bus.scale(13).faults.setDropLimit(2);
        for (int i = 0; i < 6; ++i)
            bus.bus.process(ScalePacket::build(1, static_cast<quint16>(512 + i), QByteArray(256, '\x21')));
        const QList<int> expected { 6, 6, 4 };
        for (const qint32 number : { 11, 12, 13 }) {
            const QList<SimulatedScale::Outcome> replies = bus.bus.process(resultQuery(number));
            QCOMPARE(replies.size(), 1);
            QCOMPARE(countIn(replies.first()), expected.at(number - 11));
        }
        QCOMPARE(bus.scale(13).scale.statistics().dropped, 2);
    }

    void busOptions_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("error");
        // The expected drop rate of scales 11, 12 and 13 in that order; an empty list goes with
        // the rows that must fail.
        QTest::addColumn<QList<double>>("dropOf11To13");
        QTest::newRow("plain drop for all") << QStringList { "--drop", "0.2" } << QString() << QList<double> { 0.2, 0.2, 0.2 };
        QTest::newRow("one scale") << QStringList { "--drop", "0.3@13" } << QString() << QList<double> { 0, 0, 0.3 };
        // A rate given for one scale wins over the plain rate even when the plain rate comes later
        // on the command line. Here scale 12 keeps 0.5 and the others get 0.1.
        QTest::newRow("one scale replaces the plain value")
            << QStringList { "--drop", "0.5@12", "--drop", "0.1" } << QString() << QList<double> { 0.1, 0.5, 0.1 };
        QTest::newRow("unknown scale") << QStringList { "--drop", "0.3@14" } << QStringLiteral("no scale has the serial number 14")
                                       << QList<double> {};
        QTest::newRow("bad rate") << QStringList { "--drop", "2@13" } << QStringLiteral("not a probability") << QList<double> {};
        QTest::newRow("bad scale") << QStringList { "--refuse", "0.1@x" } << QStringLiteral("is not a number") << QList<double> {};
        // More than one serial number cannot be combined with `--udp`, so this line must be
        // refused.
        QTest::newRow("bus over udp") << QStringList { "--udp", "127.0.0.1:5001" } << QStringLiteral("no --udp") << QList<double> {};
    }
    void busOptions()
    {
        QFETCH(QStringList, extra);
        QFETCH(QString, error);
        QFETCH(QList<double>, dropOf11To13);
        QString message;
        const std::optional<SimOptions> options = SimOptions::parse(
            QStringList { "sim", "--serial", "/dev/null", "--serial-no", "11,12,13", "--class", "1024", "--kind", "LB" } + extra, &message);
        if (!error.isEmpty()) {
            QVERIFY(!options);
            QVERIFY2(message.contains(error), qPrintable(message));
            return;
        }
        QVERIFY2(options, qPrintable(message));
        QCOMPARE(options->serialNumbers, (QList<qint32> { 11, 12, 13 }));
        for (qint32 number = 11; number <= 13; ++number) {
            FaultPlan plan;
            // Rates are looked up by the serial number as text, the same form that `--drop 0.3@13`
            // uses.
            options->applyFaults(plan, QString::number(number));
            QCOMPARE(plan.rate(FailureMode::Drop), dropOf11To13.at(number - 11));
        }
    }

    void eachScaleOfABusHasItsOwnFiles()
    {
        QString message;
        const QStringList common { "sim", "--serial", "/dev/null", "--class", "1024", "--kind", "LB", "--state", "/tmp/st", "--transcript",
                                   "/tmp/t/sim.log", "--serial-no" };
        const std::optional<SimOptions> bus = SimOptions::parse(common + QStringList { "11,13" }, &message);
        QVERIFY2(bus, qPrintable(message));
        // With more than one scale, each one gets a state subdirectory named by its serial number,
        // and the number is put into the transcript file name before the extension.
        QCOMPARE(bus->stateDirectoryOf(QStringLiteral("13")), QStringLiteral("/tmp/st/13"));
        QCOMPARE(bus->transcriptPathOf(QStringLiteral("13")), QStringLiteral("/tmp/t/sim-13.log"));
        const std::optional<SimOptions> single = SimOptions::parse(common + QStringList { "13" }, &message);
        QVERIFY2(single, qPrintable(message));
        // A single scale uses the paths exactly as given.
        QCOMPARE(single->stateDirectoryOf(QStringLiteral("13")), QStringLiteral("/tmp/st"));
        QCOMPARE(single->transcriptPathOf(QStringLiteral("13")), QStringLiteral("/tmp/t/sim.log"));
        // A serial number listed twice is refused, since two scales would then share one set of
        // files.
        QVERIFY(!SimOptions::parse(common + QStringList { "11,11" }, &message));
        QVERIFY(message.contains(QStringLiteral("twice")));
    }
};

QTEST_GUILESS_MAIN(TestScaleBus)
#include "tst_scalebus.moc"
