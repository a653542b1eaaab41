#include "link/IcmpEchoProbe.h"
#include "workflow/OnlineIndicator.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

// The status bar's online indicator: one row per tick in turn, IP addresses only, never waiting
// on the user-interface thread.
namespace {

// Answers at once (on the next turn of the event loop) with the preset answer and keeps the
// addresses it was sent to.
class FakeProbe : public EchoProbe
{
public:
    void probe(const QHostAddress& address, int) override
    {
        probed.append(address.toString());
        const bool reply = replies;
        QMetaObject::invokeMethod(this, [this, address, reply] { emit finished(address, reply); }, Qt::QueuedConnection);
    }
    QStringList probed;
    bool replies = true;
};

} // namespace

class TestOnlineIndicator : public QObject
{
    Q_OBJECT
private slots:
    void rowsTakeTheirTurn()
    {
        QMap<int, QByteArray> rows { { 1, "127.0.0.7" }, { 2, "1001" }, { 4, "no.such.host.invalid" }, { 98, "127.0.0.9" } };
        auto* probe = new FakeProbe;
        OnlineIndicator indicator([&rows](int row) { return rows.value(row); }, probe);
        QSignalSpy texts(&indicator, &OnlineIndicator::statusText);

        indicator.Tick();
        QVERIFY(indicator.checking());
        indicator.Tick(); // waits for the answer: the row does not advance
        QCOMPARE(indicator.nextRow(), 2);
        QVERIFY(texts.wait(5000));
        QCOMPARE(texts.last().at(0).toString(), QStringLiteral("127.0.0.7 online"));

        indicator.Tick(); // row 2: a serial number uses up its second
        QVERIFY(!indicator.checking());
        indicator.Tick(); // row 3: empty
        probe->replies = false;
        indicator.Tick(); // row 4: does not resolve (a resolver that tries its servers takes a while)
        QVERIFY(texts.wait(60000));
        QCOMPARE(texts.last().at(0).toString(), QStringLiteral("no.such.host.invalid offline"));
        QCOMPARE(probe->probed, QStringList { "127.0.0.7" });

        while (indicator.nextRow() != 98)
            indicator.Tick();
        indicator.Tick();
        QVERIFY(texts.wait(5000));
        QCOMPARE(texts.last().at(0).toString(), QStringLiteral("127.0.0.9 offline"));
        QCOMPARE(indicator.nextRow(), 1);
        QCOMPARE(texts.size(), 3);
    }

    // The timer goes on ticking, each tick taking the next row, and never more often than once a
    // second (a coarse timer may come up to 5 % early). A busy machine only makes ticks late.
    void timerTicksOncePerSecond()
    {
        OnlineIndicator indicator([](int) { return QByteArray(); }, new FakeProbe);
        QElapsedTimer clock;
        clock.start();
        indicator.start();
        QVERIFY(indicator.isActive());
        QTRY_VERIFY_WITH_TIMEOUT(indicator.nextRow() >= 3, 30000);
        const int ticks = indicator.nextRow() - 1;
        QVERIFY2(ticks * OnlineIndicator::Interval * 95 / 100 <= clock.elapsed(),
                 qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(clock.elapsed())));
        indicator.stop();
        QVERIFY(!indicator.isActive());
    }

    void systemEchoOfTheLoopback()
    {
        IcmpEchoProbe probe;
        if (probe.method() == IcmpEchoProbe::Method::None)
            QSKIP("this system offers no ICMP echo to this process");
        QSignalSpy finished(&probe, &EchoProbe::finished);
        probe.probe(QHostAddress(QStringLiteral("127.0.0.1")), 2000);
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().at(1).toBool(), true);
    }
};

QTEST_GUILESS_MAIN(TestOnlineIndicator)
#include "tst_onlineindicator.moc"
