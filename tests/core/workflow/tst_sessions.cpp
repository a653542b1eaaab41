#include "RunnerHarness.h"
#include "TempHome.h"
#include "WorkflowHarness.h"

#include "config/SystemSettings.h"
#include "link/ScaleNumber.h"
#include "workflow/ScaleWorkflow.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <set>

// The per-scale loop with several sessions: IP scales served at once, each on a link of its
// own, the serial line's scales in row order by one session, each scale's lines in one block,
// a stop that reaches every session, questions one at a time. The scales are modelled in the
// test (FakeScaleNetwork over UDP, FakeScaleLine on the serial line); texts are language keys.
namespace {

using RowState = StatusSink::RowState;

// A workflow whose own step reads one page, or does what the test says.
class ProbeWorkflow : public ScaleWorkflow
{
public:
    using ScaleWorkflow::ScaleWorkflow;
    QString name() const override { return QStringLiteral("probe"); }

    std::function<StepResult(SessionContext&, const ScaleVisit&)> steps;

protected:
    StepResult ScaleSteps(SessionContext& session, const ScaleVisit& visit) override
    {
        session.link.clearDataBlock();
        if (!session.link.ReadBlock(0x0E, 3))
            return StepResult::failure();
        return steps ? steps(session, visit) : StepResult::success();
    }
};

ScaleListSnapshot listOf(const QList<QPair<int, ScaleRow>>& rows)
{
    ScaleListSnapshot list;
    for (const auto& [row, texts] : rows)
        list.Rows[static_cast<size_t>(row - 1)] = texts;
    return list;
}

QByteArray ipOf(int row)
{
    return "10.0.7." + QByteArray::number(row);
}

// Waits, up to a long bound, until ready says so; false when it never did.
bool waitUntil(const std::function<bool()>& ready)
{
    const QDeadlineTimer bound(20000);
    while (!ready()) {
        if (bound.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

// The block of the row in a flat text: from its separator line to the line before the next one.
QStringList blockOf(const QStringList& lines, const QString& address)
{
    const qsizetype at = lines.indexOf(QStringLiteral("sSerialNo") + address);
    if (at < 3)
        return {};
    qsizetype end = at;
    while (end < lines.size() && !lines.at(end).startsWith(QLatin1Char('-')))
        ++end;
    return lines.mid(at - 3, end - at + 3);
}

} // namespace

class TestSessions : public QObject
{
    Q_OBJECT
private slots:
    void scalesAreServedAtOnceEachInABlockOfItsOwn_data()
    {
        QTest::addColumn<int>("sessions");
        QTest::newRow("two sessions") << 2;
        QTest::newRow("four sessions") << 4;
        QTest::newRow("more sessions than scales") << 98;
    }
    void scalesAreServedAtOnceEachInABlockOfItsOwn()
    {
        QFETCH(int, sessions);
        constexpr int Scales = 10;
        WorkflowHarness harness;
        harness.settings.sessions = sessions;
        QList<QPair<int, ScaleRow>> rows;
        // Row 2 is not selected, row 3 has an address that names no scale; the rest are IP scales.
        for (int row = 1; row <= Scales + 2; ++row) {
            const QByteArray address = row == 3 ? QByteArray("10.0.7.300") : ipOf(row);
            rows.append({ row, scaleRow("D", row != 2, "L", address.constData()) });
            harness.network->scales[address] = {};
        }
        ProbeWorkflow workflow(listOf(rows), ScaleLoopOptions {});
        // Each scale's steps wait until as many scales as the run has sessions are served at
        // once: a loop that served them one after another would never get there.
        const int atOnce = qMin(sessions, Scales);
        std::mutex mutex;
        std::condition_variable changed;
        int inSteps = 0;
        bool allMet = false;
        workflow.steps = [&](SessionContext& session, const ScaleVisit&) {
            std::unique_lock<std::mutex> lock(mutex);
            ++inSteps;
            allMet = allMet || inSteps >= atOnce;
            changed.notify_all();
            const bool met = changed.wait_for(lock, std::chrono::seconds(20), [&] { return allMet; });
            --inSteps;
            session.status.ShowCount(QStringLiteral("sBlock"), 1, 2);
            session.status.ShowCount(QStringLiteral("sBlock"), 2, 2);
            return met ? StepResult::success() : StepResult::failure("sNeverAtOnce");
        };
        QVERIFY(workflow.run(harness.context()) == false); // the invalid address is skipped
        QVERIFY(harness.network->most() <= sessions);
        QCOMPARE(harness.network->most(), atOnce);

        QList<int> taken;
        for (const auto& [row, state] : workflow.summary().Results) {
            taken << row;
            QCOMPARE(state, row == 3 ? RowState::Skipped : RowState::Done);
        }
        QList<int> expected { 1 };
        for (int row = 3; row <= Scales + 2; ++row)
            expected << row;
        QCOMPARE(taken, expected);
        QCOMPARE(harness.status.stateOf(2), 'S');
        QCOMPARE(harness.status.stateOf(98), 'S');

        // Every scale's lines stand together, in row order, as one scale's lines would.
        const QStringList& lines = harness.status.lines;
        const QString rule(58, QLatin1Char('-'));
        QCOMPARE(lines.count(rule), Scales + 1);
        QCOMPARE(lines.at(0), rule);
        QCOMPARE(lines.mid(1, 3), (QStringList { "sDeptmentD", "sLabelScaleL", "sSerialNo" + QString::fromLatin1(ipOf(1)) }));
        for (int row = 4; row <= Scales + 2; ++row) {
            const QString address = QString::fromLatin1(ipOf(row));
            QCOMPARE(blockOf(lines, address),
                     (QStringList { rule, "sDeptmentD", "sLabelScaleL", "sSerialNo" + address, "", "sConnect...", "sBlock(2/2)", "sDisconnect...", "sOK" }));
            QVERIFY(lines.indexOf("sSerialNo" + address) > lines.indexOf("sSerialNo" + QString::fromLatin1(ipOf(row - 1))));
        }
        QCOMPARE(lines.mid(lines.indexOf(QStringLiteral("sInvalidSerialNo")) - 3, 4),
                 (QStringList { rule, "sDeptmentD", "sLabelScaleL", "sInvalidSerialNo" }));
        QCOMPARE(harness.status.endedScales.size(), Scales + 1);
        QCOMPARE(harness.status.scaleLogWrites, Scales + 1);
        QCOMPARE(harness.status.dayLogWrites, 1);
        // Each scale was connected once, by its own number.
        for (int row = 4; row <= Scales + 2; ++row) {
            const auto packets = harness.network->packetsTo(ipOf(row));
            QCOMPARE(packets.size(), 3);
            QCOMPARE(packets.first().data.left(4), IntToBcd(AddressToScaleNo(ipOf(row), true), 8));
        }
    }

    void theSerialLineIsServedInRowOrderBesideTheIpScales()
    {
        WorkflowHarness harness;
        harness.settings.sessions = 4;
        for (qint32 number : { 1002, 1004, 1006 })
            harness.scales->scales[number] = {};
        for (int row : { 1, 3, 5 })
            harness.network->scales[ipOf(row)] = {};
        QList<QPair<int, ScaleRow>> rows;
        for (int row = 1; row <= 6; ++row)
            rows.append({ row, scaleRow("D", true, "L", row % 2 == 0 ? QByteArray::number(1000 + row).constData() : ipOf(row).constData()) });
        ProbeWorkflow workflow(listOf(rows), ScaleLoopOptions {});
        QVERIFY(workflow.run(harness.context()));
        for (int row = 1; row <= 6; ++row)
            QCOMPARE(harness.status.stateOf(row), 'O');
        QCOMPARE(harness.scales->opensCount(), 1);
        QCOMPARE(harness.connectedNumbers(), (QList<QByteArray> { IntToBcd(1002, 8), IntToBcd(1004, 8), IntToBcd(1006, 8) }));
        // The run's own link was not used: the serial line has a session of its own.
        QVERIFY(!harness.link->isActive());
    }

    void aStopEndsEverySessionAtOnce()
    {
        WorkflowHarness harness;
        harness.settings.sessions = 4;
        // Every reply is waited for a minute: a session that kept waiting would hold the run.
        harness.settings.link.RetryDelay = 60000;
        QList<QPair<int, ScaleRow>> rows;
        for (int row = 1; row <= 6; ++row) {
            rows.append({ row, scaleRow("D", true, "L", ipOf(row).constData()) });
            harness.network->scales[ipOf(row)].silent = true;
        }
        // The stop comes once the four sessions wait for four scales.
        std::set<QByteArray> waiting;
        harness.network->onPacket = [&](const FakeScaleNetwork::Packet& packet) {
            std::lock_guard<std::mutex> lock(harness.network->mutex);
            waiting.insert(packet.host);
            if (waiting.size() == 4)
                harness.stop.request();
        };
        ProbeWorkflow workflow(listOf(rows), ScaleLoopOptions {});
        QVERIFY(!workflow.run(harness.context()));
        QVERIFY(workflow.summary().Stopped);
        for (int row = 1; row <= 4; ++row) {
            QCOMPARE(harness.status.stateOf(row), 'E');
            // One connect each: the stop ended the wait instead of letting it repeat.
            QCOMPARE(harness.network->packetsTo(ipOf(row)).size(), 1);
            QCOMPARE(harness.status.text.block(row).last(), QStringLiteral("sConnect...sError"));
        }
        // The rows no session reached keep no mark and got nothing.
        for (int row = 5; row <= 6; ++row) {
            QCOMPARE(harness.status.stateOf(row), char(0));
            QVERIFY(harness.network->packetsTo(ipOf(row)).isEmpty());
        }
        QCOMPARE(harness.status.lines.last(), QStringLiteral("sStoppedByUser"));
        QCOMPARE(harness.status.lines.count(QStringLiteral("sStoppedByUser")), 1);
    }

    void aStepThatEndsTheRunHandsOutNoMoreRows()
    {
        WorkflowHarness harness;
        harness.settings.sessions = 2;
        QList<QPair<int, ScaleRow>> rows;
        for (int row = 1; row <= 5; ++row) {
            rows.append({ row, scaleRow("D", true, "L", ipOf(row).constData()) });
            harness.network->scales[ipOf(row)] = {};
        }
        ProbeWorkflow workflow(listOf(rows), ScaleLoopOptions {});
        // The first scale ends the run once the second is at work, and the second goes on until
        // then: both sessions are busy when the run ends.
        workflow.steps = [&](SessionContext&, const ScaleVisit& visit) {
            if (visit.Row == 1)
                return waitUntil([&] { return harness.status.stateOf(2) == 'D'; }) ? StepResult::fatal("sFontMissing") : StepResult::failure();
            return waitUntil([&] { return harness.status.stateOf(1) == 'E'; }) ? StepResult::success() : StepResult::failure();
        };
        QVERIFY(!workflow.run(harness.context()));
        QVERIFY(workflow.summary().Ended);
        QCOMPARE(harness.status.stateOf(1), 'E');
        QCOMPARE(harness.status.stateOf(2), 'O');
        for (int row = 3; row <= 5; ++row)
            QVERIFY(harness.network->packetsTo(ipOf(row)).isEmpty());
        QCOMPARE(harness.status.footers.size(), 1);
    }

    void eachScaleKeepsItsOwnCapabilities()
    {
        WorkflowHarness harness;
        harness.settings.sessions = 2;
        QByteArray noLimitLp(256, '\0');
        noLimitLp.replace(1, 6, "LB1.00");
        noLimitLp[8] = 'P';
        QByteArray countdown(256, '\0');
        for (int i = 0; i < 255; ++i)
            countdown[i + 1] = char(255 - i);
        // A 1024-PLU scale that reports its message count, a 5120 one and a no-limit "LP" one.
        QByteArray counted(256, '\0');
        counted[9] = char(0xAB);
        counted[11] = char(40);
        harness.network->scales[ipOf(1)].readData = counted;
        harness.network->scales[ipOf(2)].readData = countdown;
        harness.network->scales[ipOf(3)].readData = noLimitLp;
        ScaleLoopOptions options;
        options.readCapabilities = true;
        ProbeWorkflow workflow(listOf({ { 1, scaleRow("A", true, "a", ipOf(1).constData()) },
                                        { 2, scaleRow("B", true, "b", ipOf(2).constData()) },
                                        { 3, scaleRow("C", true, "c", ipOf(3).constData()) } }),
                               options);
        // The first scale is held until the second has been read, the second until the third has
        // been: the third goes to the session that served the first, the scale that reported its
        // message count, and is read last.
        std::mutex mutex;
        std::condition_variable changed;
        std::map<int, ScaleCapabilities> seen;
        workflow.steps = [&](SessionContext& session, const ScaleVisit& visit) {
            std::unique_lock<std::mutex> lock(mutex);
            seen[visit.Row] = session.capabilities;
            changed.notify_all();
            if (visit.Row == 1 && !changed.wait_for(lock, std::chrono::seconds(20), [&] { return seen.count(2) > 0; }))
                return StepResult::failure("sSecondNeverRead");
            if (visit.Row == 2 && !changed.wait_for(lock, std::chrono::seconds(20), [&] { return seen.count(3) > 0; }))
                return StepResult::failure("sThirdNeverRead");
            return StepResult::success();
        };
        QVERIFY(workflow.run(harness.context()));
        QCOMPARE(seen[1].pluClass, int(ScaleCapabilities::Plu1024));
        QVERIFY(seen[1].messageCountReported);
        QCOMPARE(seen[1].messageCount, 40);
        QCOMPARE(seen[2].pluClass, int(ScaleCapabilities::Plu5120));
        QCOMPARE(seen[3].pluClass, int(ScaleCapabilities::PluNoLimit));
        QCOMPARE(seen[3].scaleKind, QByteArray("LP"));
        // The message count one scale reports is not taken for another's.
        QVERIFY(!seen[2].messageCountReported);
        QVERIFY(!seen[3].messageCountReported);
        // The run keeps, as the scale read last, the last of its scales that was read.
        QCOMPARE(harness.capabilities.scaleKind, QByteArray("LP"));
    }

    void nothingSelectedIsSaidOnce()
    {
        WorkflowHarness harness;
        harness.settings.sessions = 8;
        ScaleLoopOptions options;
        options.warnWhenNothingTaken = true;
        ProbeWorkflow workflow(listOf({ { 1, scaleRow("A", false, "a", ipOf(1).constData()) } }), options);
        QVERIFY(!workflow.run(harness.context()));
        QCOMPARE(harness.status.lines, QStringList { "sCheckSelectionIpSn" });
        QCOMPARE(harness.interaction.messages, QStringList { "sCheckSelectionIpSn" });
        QVERIFY(harness.network->packetsTo(ipOf(1)).isEmpty());
    }

    // Through the runner: the questions of sessions that ask at the same moment are put to the
    // user one after another.
    void questionsOfSessionsAreAskedOneAtATime()
    {
        TempHome home;
        home.write("SYSTEM.CFG", "[Comm]\r\nRetry delay=1000\r\nParallel sessions=4\r\n");
        LoadSystemSettings(home.path());
        auto network = std::make_shared<FakeScaleNetwork>();
        QList<QPair<int, ScaleRow>> rows;
        for (int row = 1; row <= 4; ++row) {
            rows.append({ row, scaleRow("D", true, "L", ipOf(row).constData()) });
            network->scales[ipOf(row)] = {};
        }
        // The first question stays open until every session waits with a question of its own; a
        // second question while one is open would be counted.
        class WaitingAsker : public RecordingInteraction
        {
        public:
            explicit WaitingAsker(std::shared_ptr<FakeScaleNetwork> network) : FNetwork(std::move(network)) {}
            bool AskYesNo(Kind kind, const QString& caption, const QString& text) override
            {
                const int open = ++FOpen;
                FMost = qMax(FMost.load(), open);
                const QDeadlineTimer bound(20000);
                while (FNetwork->most() < 4 && !bound.hasExpired())
                    QThread::msleep(1);
                const bool yes = RecordingInteraction::AskYesNo(kind, caption, text);
                --FOpen;
                return yes;
            }
            std::shared_ptr<FakeScaleNetwork> FNetwork;
            std::atomic<int> FOpen { 0 };
            std::atomic<int> FMost { 0 };
        } asker(network);
        asker.answer = true;
        TextStatusSink status;
        ProgressModel progress;
        WorkflowRunner runner(status, progress, asker);
        runner.setSettingsSource([&home] { return RunSettings::read(home.path(), systemSettings()); });
        runner.setLinkFactory([network] { return FakeScaleNetwork::link(network); });
        auto workflow = std::make_shared<ProbeWorkflow>(listOf(rows), ScaleLoopOptions {});
        workflow->steps = [](SessionContext& session, const ScaleVisit&) {
            return session.interaction.AskYesNo(Interaction::Kind::Information, QStringLiteral("TESSRA"), QStringLiteral("sGoOn"))
                ? StepResult::success()
                : StepResult::failure();
        };
        QSignalSpy finished(&runner, &WorkflowRunner::finished);
        QVERIFY(runner.start(workflow));
        QVERIFY(finished.wait(30000));
        QVERIFY(finished.first().at(1).toBool());
        QCOMPARE(asker.questions.size(), 4);
        QCOMPARE(network->most(), 4);
        QCOMPARE(asker.FMost.load(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSessions)
#include "tst_sessions.moc"
