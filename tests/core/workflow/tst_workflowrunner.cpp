#include "FakeScaleLine.h"
#include "RecordingInteraction.h"
#include "WorkflowHarness.h"

#include "status/ProgressModel.h"
#include "status/TextStatusSink.h"
#include "workflow/QueuedInteraction.h"
#include "workflow/ScaleWorkflow.h"
#include "workflow/Workflow.h"
#include "workflow/WorkflowContext.h"
#include "workflow/WorkflowRunner.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <atomic>
#include <stdexcept>

// The worker thread: one run at a time, the link made and used there, the user's stop from
// another thread, failures that end a run, and questions answered by the user-interface thread.
namespace {

class FunctionWorkflow : public Workflow
{
public:
    explicit FunctionWorkflow(std::function<bool(WorkflowContext&)> body) : FBody(std::move(body)) {}
    QString name() const override { return QStringLiteral("function"); }
    bool run(WorkflowContext& context) override { return FBody(context); }

private:
    std::function<bool(WorkflowContext&)> FBody;
};

class ReadOnceWorkflow : public ScaleWorkflow
{
public:
    using ScaleWorkflow::ScaleWorkflow;
    QString name() const override { return QStringLiteral("read-once"); }

protected:
    StepResult ScaleSteps(WorkflowContext& context, const ScaleVisit&) override
    {
        context.link.clearDataBlock();
        return context.link.ReadBlock(0x0E, 3) ? StepResult::success() : StepResult::failure();
    }
    void AfterRun(WorkflowContext&, const RunSummary&) override {}
};

struct Runner {
    TextStatusSink status;
    ProgressModel progress;
    RecordingInteraction interaction;
    WorkflowRunner runner { status, progress, interaction };
};

} // namespace

class TestWorkflowRunner : public QObject
{
    Q_OBJECT
private slots:
    void runsOnTheWorkerThreadOneAtATime()
    {
        Runner r;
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
        QVERIFY(r.runner.start(std::make_shared<FunctionWorkflow>([](WorkflowContext&) { return false; })));
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.last().at(1).toBool(), false);
    }

    void exceptionEndsTheRunAsAFailure()
    {
        Runner r;
        r.runner.setLinkFactory([] { return FakeScaleLine::link(std::make_shared<FakeScaleState>()); });
        QSignalSpy finished(&r.runner, &WorkflowRunner::finished);
        QVERIFY(r.runner.start(std::make_shared<FunctionWorkflow>([](WorkflowContext&) -> bool { throw std::runtime_error("image table broken"); })));
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().at(1).toBool(), false);
        QCOMPARE(r.status.Lines(), QStringList { "sRunError image table broken" });
        QVERIFY(!r.runner.isBusy());
    }

    void theScaleReadLastIsKnownAfterTheRun()
    {
        Runner r;
        r.runner.setLinkFactory([] { return FakeScaleLine::link(std::make_shared<FakeScaleState>()); });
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
            if (context.capabilities.pluClass != ScaleCapabilities::Plu5120)
                return true;
            context.capabilities.scaleKind = "LB";
            throw std::runtime_error("link lost");
        })));
        QVERIFY(finished.wait(5000));
        QCOMPARE(r.runner.lastCapabilities().scaleKind, QByteArray("LB"));
    }

    void clockOfTheRunerSetsTheScalesClock()
    {
        Runner r;
        auto scales = std::make_shared<FakeScaleState>();
        scales->scales[1001] = {};
        r.runner.setLinkFactory([scales] { return FakeScaleLine::link(scales); });
        r.runner.setClock([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); });
        ScaleListSnapshot list;
        list.Rows[0] = scaleRow("A", true, "a", "1001");
        QSignalSpy finished(&r.runner, &WorkflowRunner::finished);
        QVERIFY(r.runner.start(std::make_shared<ReadOnceWorkflow>(list, ScaleLoopOptions {})));
        QVERIFY(finished.wait(5000));
        QVERIFY(finished.first().at(1).toBool());
        const FakeScaleState::Packet connect = scales->packetsCopy().first();
        QCOMPARE(connect.data.mid(4, 6), QByteArray("\x26\x03\x04\x05\x06\x07"));
        QCOMPARE(r.status.rowState(1), QChar(u'O'));
    }

    void stopFromTheUserInterfaceThreadEndsTheRunAtOnce()
    {
        Runner r;
        // Two IP scales that take every packet and never answer, each waited for with the default
        // 800 ms seven times.
        QUdpSocket silent2;
        QUdpSocket silent3;
        QVERIFY(silent2.bind(QHostAddress(QStringLiteral("127.0.35.2")), 5001));
        QVERIFY(silent3.bind(QHostAddress(QStringLiteral("127.0.35.3")), 5001));
        ScaleListSnapshot list;
        list.Rows[0] = scaleRow("A", true, "a", "127.0.35.2");
        list.Rows[1] = scaleRow("B", true, "b", "127.0.35.3");
        QSignalSpy finished(&r.runner, &WorkflowRunner::finished);
        // The stop comes while the link waits for the answer to the first connect packet.
        QElapsedTimer clock;
        QObject::connect(&silent2, &QUdpSocket::readyRead, this, [&] {
            if (!clock.isValid()) {
                clock.start();
                r.runner.requestStop();
            }
        });
        QVERIFY(r.runner.start(std::make_shared<ReadOnceWorkflow>(list, ScaleLoopOptions {})));
        QVERIFY(finished.wait(10000));
        QVERIFY(clock.isValid());
        // Without the stop the first scale alone would take 7 x 800 ms; the bound leaves room for a
        // busy machine.
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(r.status.rowState(1), QChar(u'E'));
        QCOMPARE(r.status.rowState(2), QChar());
        QVERIFY(r.runner.stopRequested());
        QVERIFY(!silent3.hasPendingDatagrams());
    }

    void questionsAreAnsweredOnTheUserInterfaceThread()
    {
        TextStatusSink status;
        ProgressModel progress;
        QueuedInteraction interaction;
        WorkflowRunner runner(status, progress, interaction);
        QThread* askedOn = nullptr;
        QObject::connect(&interaction, &QueuedInteraction::questionAsked, this,
                         [&](int id, int, const QString&, const QString& text) {
                             askedOn = QThread::currentThread();
                             interaction.Answer(id, text == QLatin1String("Regenerate?"));
                         });
        QObject::connect(&interaction, &QueuedInteraction::messageShown, this,
                         [&](int id, int, const QString&, const QString&) { interaction.Answer(id, true); });
        std::atomic<int> answers { 0 };
        QSignalSpy finished(&runner, &WorkflowRunner::finished);
        QVERIFY(runner.start(std::make_shared<FunctionWorkflow>([&](WorkflowContext& context) {
            context.interaction.ShowMessage(Interaction::Kind::Information, QStringLiteral("TESSRA"), QStringLiteral("note"));
            answers = (context.interaction.AskYesNo(Interaction::Kind::Warning, QStringLiteral("TESSRA"), QStringLiteral("Regenerate?")) ? 1 : 0)
                + (context.interaction.AskYesNo(Interaction::Kind::Warning, QStringLiteral("TESSRA"), QStringLiteral("Other?")) ? 2 : 0);
            return true;
        })));
        QVERIFY(finished.wait(5000));
        QCOMPARE(answers.load(), 1);
        QCOMPARE(askedOn, QThread::currentThread());
    }

    void destroyingTheRunnerAnswersAWaitingQuestionNo()
    {
        TextStatusSink status;
        ProgressModel progress;
        QueuedInteraction interaction;
        QSignalSpy asked(&interaction, &QueuedInteraction::questionAsked);
        std::atomic<int> answer { -1 };
        {
            WorkflowRunner runner(status, progress, interaction);
            QVERIFY(runner.start(std::make_shared<FunctionWorkflow>([&](WorkflowContext& context) {
                answer = context.interaction.AskYesNo(Interaction::Kind::Warning, QStringLiteral("TESSRA"), QStringLiteral("Continue?")) ? 1 : 0;
                return true;
            })));
            QVERIFY(asked.wait(5000));
        }
        QCOMPARE(answer.load(), 0);
        QVERIFY(!interaction.AskYesNo(Interaction::Kind::Warning, QStringLiteral("TESSRA"), QStringLiteral("Again?")));
    }
};

QTEST_GUILESS_MAIN(TestWorkflowRunner)
#include "tst_workflowrunner.moc"
