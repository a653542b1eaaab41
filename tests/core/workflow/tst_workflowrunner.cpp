/*
 * Tests for WorkflowRunner. Each test sets a link factory and starts a workflow. It then waits on
 * a QSignalSpy of finished, whose arguments are the workflow's name and its result. Status lines,
 * row marks and packets caught by fake scales or UDP sockets show what the run did.
 * FunctionWorkflow lets a test choose the thread behaviour, result or exception of a run.
 * ReadOnceWorkflow drives the real per-scale loop, one block read per scale. System settings come
 * from the test's temporary home, loaded once before any test.
 */
#include "FakeScaleLine.h"
#include "RunnerHarness.h"
#include "TempHome.h"
#include "WorkflowHarness.h"

#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "config/SystemSettings.h"
#include "workflow/QueuedInteraction.h"
#include "workflow/ScaleWorkflow.h"
#include "workflow/Workflow.h"
#include "workflow/WorkflowContext.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <atomic>
#include <stdexcept>

// The worker thread: one run at a time, the link made and used there, the user's stop from
// another thread, failures that end a run, and questions answered by the user-interface thread.
namespace {

// Runs the given function as the whole workflow, so a test decides what the run does on the worker
// thread, what it returns and whether it throws.
class FunctionWorkflow : public Workflow
{
public:
    explicit FunctionWorkflow(std::function<bool(WorkflowContext&)> body) : FBody(std::move(body)) {}
    QString name() const override { return QStringLiteral("function"); }
    bool run(WorkflowContext& context) override { return FBody(context); }

private:
    std::function<bool(WorkflowContext&)> FBody;
};

// Each selected scale gets one step: clear the data block, then read one block. The scale's result
// is success only when that read answers, and AfterRun does nothing after the loop.
class ReadOnceWorkflow : public ScaleWorkflow
{
public:
    using ScaleWorkflow::ScaleWorkflow;
    QString name() const override { return QStringLiteral("read-once"); }

protected:
    StepResult ScaleSteps(SessionContext& context, const ScaleVisit&) override
    {
        context.link.clearDataBlock();
        return context.link.ReadBlock(0x0E, 3) ? StepResult::success() : StepResult::failure();
    }
    void AfterRun(WorkflowContext&, const RunSummary&) override {}
};

} // namespace

class TestWorkflowRunner : public QObject
{
    Q_OBJECT
    // The runs read their link settings from this home's SYSTEM.CFG.
    TempHome FHome;

private slots:
    // Must run before any test starts a run, since runs read the loaded settings. cleanup erases
    // Retry delay after each test so one test's long time-out does not reach the next.
    void initTestCase()
    {
        FHome.write("SYSTEM.CFG", "[Comm]\r\n");
        LoadSystemSettings(FHome.path());
    }
    // A test may lengthen the reply time-out for itself.
    void cleanup() { IniFile(FHome.file("SYSTEM.CFG")).eraseKey("Comm", "Retry delay"); }

    // The semaphore holds the first run inside its body, so isBusy is still true and a second
    // start must return false. Comparing the factory's thread with the body's thread shows the
    // link is made on the worker thread, not the test thread.
    void runsOnTheWorkerThreadOneAtATime()
    {
        RunnerHarness r;
        std::atomic<QThread*> linkThread { nullptr };
        r.runner.setLinkFactory([&linkThread] {
            linkThread = QThread::currentThread();
            return FakeScaleLine::link(std::make_shared<FakeScaleState>());
        });
        QSemaphore release;
        std::atomic<QThread*> runThread { nullptr };
        QSignalSpy finished(&r.runner, &WorkflowRunner::finished);
        QVERIFY(r.runner.start(std::make_shared<FunctionWorkflow>([&](WorkflowContext&) {
            runThread = QThread::currentThread();
            // Blocks the worker until the test releases it; without this the run could finish
            // before the busy checks.
            release.acquire();
            return true;
        })));
        QVERIFY(r.runner.isBusy());
        QVERIFY(!r.runner.start(std::make_shared<FunctionWorkflow>([](WorkflowContext&) { return true; })));
        release.release();
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first(), (QList<QVariant> { QStringLiteral("function"), true }));
        QVERIFY(!r.runner.isBusy());
        QVERIFY(runThread.load() != QThread::currentThread());
        QCOMPARE(linkThread.load(), runThread.load());
        // After a run ends the runner accepts a new one, and a body that returns false reaches
        // finished as false.
        QVERIFY(r.runner.start(std::make_shared<FunctionWorkflow>([](WorkflowContext&) { return false; })));
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.last().at(1).toBool(), false);
    }

    void exceptionEndsTheRunAsAFailure()
    {
        RunnerHarness r;
        r.runner.setLinkFactory([] { return FakeScaleLine::link(std::make_shared<FakeScaleState>()); });
        QSignalSpy finished(&r.runner, &WorkflowRunner::finished);
        // The runner catches the exception, ends the run as failed, and writes one status line:
        // the sRunError language text, a space, then the exception's message.
        QVERIFY(r.runner.start(std::make_shared<FunctionWorkflow>([](WorkflowContext&) -> bool { throw std::runtime_error("image table broken"); })));
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().at(1).toBool(), false);
        QCOMPARE(r.status.Lines(), QStringList { GetLangText("sRunError") + QStringLiteral(" image table broken") });
        QVERIFY(!r.runner.isBusy());
    }

    void theScaleReadLastIsKnownAfterTheRun()
    {
        RunnerHarness r;
        r.runner.setLinkFactory([] { return FakeScaleLine::link(std::make_shared<FakeScaleState>()); });
        // Before any run the runner reports the scale kind "LS".
        QCOMPARE(r.runner.lastCapabilities().scaleKind, QByteArray("LS"));
        QSignalSpy finished(&r.runner, &WorkflowRunner::finished);
        QVERIFY(r.runner.start(std::make_shared<FunctionWorkflow>([](WorkflowContext& context) {
            context.capabilities.scaleKind = "LP";
            context.capabilities.pluClass = ScaleCapabilities::Plu5120;
            return true;
        })));
        QVERIFY(finished.wait(5000));
        QCOMPARE(r.runner.lastCapabilities().scaleKind, QByteArray("LP"));

        // A run that fails after a read still leaves what it read; the next run starts from it.
        QVERIFY(r.runner.start(std::make_shared<FunctionWorkflow>([](WorkflowContext& context) -> bool {
            // The second run's context must start from the Plu5120 the first run left. If it does
            // not, the body returns true without setting "LB", the kind stays "LP" and the final
            // compare fails.
            if (context.capabilities.pluClass != ScaleCapabilities::Plu5120)
                return true;
            context.capabilities.scaleKind = "LB";
            // Throwing after the write shows the capabilities are kept even when the run ends by
            // an exception.
            throw std::runtime_error("link lost");
        })));
        QVERIFY(finished.wait(5000));
        QCOMPARE(r.runner.lastCapabilities().scaleKind, QByteArray("LB"));
    }

    void clockOfTheRunerSetsTheScalesClock()
    {
        RunnerHarness r;
        auto scales = std::make_shared<FakeScaleState>();
        scales->scales[1001] = {};
        r.runner.setLinkFactory([scales] { return FakeScaleLine::link(scales); });
        // The injected clock replaces the current time in what the runner sends to the scale.
        r.runner.setClock([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); });
        ScaleListSnapshot list;
        list.Rows[0] = scaleRow("A", true, "a", "1001");
        QSignalSpy finished(&r.runner, &WorkflowRunner::finished);
        QVERIFY(r.runner.start(std::make_shared<ReadOnceWorkflow>(list, ScaleLoopOptions {})));
        QVERIFY(finished.wait(5000));
        QVERIFY(finished.first().at(1).toBool());
        // The first packet sent to scale 1001 is its connect.
        const FakeScaleState::Packet connect = scales->packetsCopy().first();
        // Bytes 4 to 9 of the connect carry the clock's year (its last two digits), month, day,
        // hour, minute and second, each written as two decimal digits in one byte.
        QCOMPARE(connect.data.mid(4, 6), QByteArray("\x26\x03\x04\x05\x06\x07"));
        QCOMPARE(r.status.rowState(1), QChar(u'O'));
    }

    void stopFromTheUserInterfaceThreadEndsTheRunAtOnce_data()
    {
        QTest::addColumn<int>("sessions");
        QTest::addColumn<QString>("marks");
        // One session waits for the first scale when the stop comes and never reaches the second;
        // two wait for both scales at once, and the stop ends both waits.
        QTest::newRow("one session") << 1 << "E-";
        QTest::newRow("two sessions") << 2 << "EE";
    }
    void stopFromTheUserInterfaceThreadEndsTheRunAtOnce()
    {
        QFETCH(int, sessions);
        QFETCH(QString, marks);
        // Two IP scales that take every packet and never answer, each packet waited for a minute:
        // a run that waited for them instead of ending its wait at the stop would not end in time.
        QVERIFY(IniFile(FHome.file("SYSTEM.CFG")).writeInteger("Comm", "Retry delay", 60000));
        RunnerHarness r;
        QUdpSocket silent2;
        QUdpSocket silent3;
        // Each scale address is bound to a local socket on port 5001, so the run's packets land
        // here and are never answered.
        QVERIFY(silent2.bind(QHostAddress(QStringLiteral("127.0.35.2")), 5001));
        QVERIFY(silent3.bind(QHostAddress(QStringLiteral("127.0.35.3")), 5001));
        ScaleListSnapshot list;
        list.Rows[0] = scaleRow("A", true, "a", "127.0.35.2");
        list.Rows[1] = scaleRow("B", true, "b", "127.0.35.3");
        QSignalSpy finished(&r.runner, &WorkflowRunner::finished);
        // The stop comes once every scale the run reaches at once is waited for.
        QList<QUdpSocket*> waiting { &silent2, &silent3 };
        // With one session only the first socket is watched, because the second scale is never
        // reached before the stop.
        waiting.resize(sessions);
        bool stopped = false;
        for (QUdpSocket* silent : std::as_const(waiting)) {
            // These handlers run on the test thread while finished.wait spins the event loop. The
            // stop is requested once every watched socket holds a datagram, and the stopped flag
            // keeps it to a single request.
            QObject::connect(silent, &QUdpSocket::readyRead, this, [&] {
                const bool all = std::all_of(waiting.cbegin(), waiting.cend(), [](QUdpSocket* s) { return s->hasPendingDatagrams(); });
                if (all && !stopped) {
                    stopped = true;
                    r.runner.requestStop();
                }
            });
        }
        // The second argument gives this run its number of sessions.
        QVERIFY(r.runner.start(std::make_shared<ReadOnceWorkflow>(list, ScaleLoopOptions {}), sessions));
        QVERIFY(finished.wait(40000));
        QVERIFY(stopped);
        QString seen;
        for (int row = 1; row <= 2; ++row)
            seen += r.status.rowState(row).isNull() ? QChar(u'-') : r.status.rowState(row);
        QCOMPARE(seen, marks);
        QVERIFY(r.runner.stopRequested());
        // Each connect went out once and was not repeated; a scale not reached got nothing.
        QUdpSocket* const sockets[] = { &silent2, &silent3 };
        for (int i = 0; i < 2; ++i) {
            int datagrams = 0;
            // Draining counts the datagrams. An 'E' row must have exactly one, its connect, with
            // no repeat after the stop; an unreached row must have none.
            for (; sockets[i]->hasPendingDatagrams(); ++datagrams)
                sockets[i]->receiveDatagram();
            QCOMPARE(datagrams, marks.at(i) == QLatin1Char('E') ? 1 : 0);
        }
    }

    void questionsAreAnsweredOnTheUserInterfaceThread()
    {
        TextStatusSink status;
        ProgressModel progress;
        QueuedInteraction interaction;
        WorkflowRunner runner(status, progress, interaction);
        QThread* askedOn = nullptr;
        // Records the thread the question reached and answers yes only to "Regenerate?", by the
        // question's id.
        QObject::connect(&interaction, &QueuedInteraction::questionAsked, this,
                         [&](int id, int, const QString&, const QString& text) {
                             askedOn = QThread::currentThread();
                             interaction.Answer(id, text == QLatin1String("Regenerate?"));
                         });
        // Every message is answered by its id as well.
        QObject::connect(&interaction, &QueuedInteraction::messageShown, this,
                         [&](int id, int, const QString&, const QString&) { interaction.Answer(id, true); });
        std::atomic<int> answers { 0 };
        QSignalSpy finished(&runner, &WorkflowRunner::finished);
        QVERIFY(runner.start(std::make_shared<FunctionWorkflow>([&](WorkflowContext& context) {
            context.interaction.ShowMessage(Interaction::Kind::Information, QStringLiteral("TESSRA"), QStringLiteral("note"));
            // A yes to the first question adds 1 and a yes to the second adds 2, so the expected 1
            // means "Regenerate?" got yes and "Other?" got no.
            answers = (context.interaction.AskYesNo(Interaction::Kind::Warning, QStringLiteral("TESSRA"), QStringLiteral("Regenerate?")) ? 1 : 0)
                + (context.interaction.AskYesNo(Interaction::Kind::Warning, QStringLiteral("TESSRA"), QStringLiteral("Other?")) ? 2 : 0);
            return true;
        })));
        QVERIFY(finished.wait(5000));
        QCOMPARE(answers.load(), 1);
        // The handler ran on the test thread, which is the one spinning the event loop.
        QCOMPARE(askedOn, QThread::currentThread());
    }

    void destroyingTheRunnerAnswersAWaitingQuestionNo()
    {
        TextStatusSink status;
        ProgressModel progress;
        QueuedInteraction interaction;
        // The question is asked on the worker thread; it is counted here through the event loop.
        int asked = 0;
        // With this as the context object, the handler runs on the test thread through its event
        // loop.
        QObject::connect(&interaction, &QueuedInteraction::questionAsked, this, [&asked] { ++asked; });
        std::atomic<int> answer { -1 };
        {
            WorkflowRunner runner(status, progress, interaction);
            QVERIFY(runner.start(std::make_shared<FunctionWorkflow>([&](WorkflowContext& context) {
                answer = context.interaction.AskYesNo(Interaction::Kind::Warning, QStringLiteral("TESSRA"), QStringLiteral("Continue?")) ? 1 : 0;
                return true;
            })));
            // Waits until the worker's question is pending, so the runner is destroyed while the
            // worker still waits for an answer.
            QTRY_COMPARE_WITH_TIMEOUT(asked, 1, 10000);
        }
        // Destroying the runner answered the pending question no, and the body still stored that
        // answer.
        QCOMPARE(answer.load(), 0);
        // A question asked afterwards, with no runner left, also returns false.
        QVERIFY(!interaction.AskYesNo(Interaction::Kind::Warning, QStringLiteral("TESSRA"), QStringLiteral("Again?")));
    }
};

QTEST_GUILESS_MAIN(TestWorkflowRunner)
#include "tst_workflowrunner.moc"
