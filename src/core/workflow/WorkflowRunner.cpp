/*
 * Runs each workflow on a worker thread. start claims the busy flag and queues execute; execute
 * reads the settings, takes the program folder's HomeLock and runs the workflow on the kept link.
 * After every run, whether it got the lock or not, the capabilities are copied for other threads,
 * busy is cleared and finished is queued.
 */
#include "WorkflowRunner.h"

#include "HomeLock.h"
#include "Interaction.h"
#include "OneQuestionAtATime.h"
#include "RunSettings.h"
#include "Workflow.h"
#include "WorkflowContext.h"

#include "config/LanguageTable.h"
#include "link/TPBusComm.h"
#include "status/StatusSink.h"

namespace {

constexpr char RunErrorKey[] = "sRunError";
constexpr char BusyCaption[] = "TESSRA";

} // namespace

WorkflowRunner::WorkflowRunner(StatusSink& status, ProgressSink& progress, Interaction& interaction, QObject* parent)
    : QObject(parent)
    , FStatus(status)
    , FProgress(progress)
    , FInteraction(interaction)
    , FLinkFactory([] { return std::make_unique<TPBusComm>(); })
    , FClock(systemClock())
    , FSettingsSource([] { return RunSettings::ofProcess(); })
    , FWorker(new QObject)
{
    FThread.setObjectName(QStringLiteral("workflow"));
    FWorker->moveToThread(&FThread);
    connect(&FThread, &QThread::finished, FWorker, &QObject::deleteLater);
    FThread.start();
}

WorkflowRunner::~WorkflowRunner()
{
    // The blocking reset runs only after the current execute returns, so the run is stopped and
    // any pending question answered first; the link is then destroyed on the thread that made it.
    requestStop();
    FInteraction.CancelPending();
    QMetaObject::invokeMethod(
        FWorker, [this] { FLink.reset(); }, Qt::BlockingQueuedConnection);
    FThread.quit();
    FThread.wait();
}

void WorkflowRunner::setLinkFactory(LinkFactory factory)
{
    FLinkFactory = std::move(factory);
}

void WorkflowRunner::setClock(Clock clock)
{
    FClock = std::move(clock);
}

void WorkflowRunner::setSettingsSource(SettingsSource source)
{
    FSettingsSource = std::move(source);
}

bool WorkflowRunner::start(std::shared_ptr<Workflow> workflow, std::optional<int> sessions)
{
    if (!workflow)
        return false;
    bool idle = false;
    // Only the caller that turns the flag from false to true gets to start; every other start
    // returns false.
    if (!FBusy.compare_exchange_strong(idle, true))
        return false;
    // Cleared before the run is queued, so a stop requested after this stays set and is applied
    // when execute attaches the link.
    FStop.clear();
    QMetaObject::invokeMethod(
        FWorker, [this, workflow, sessions] { execute(workflow, sessions); }, Qt::QueuedConnection);
    return true;
}

void WorkflowRunner::requestStop()
{
    FStop.request();
}

ScaleCapabilities WorkflowRunner::lastCapabilities() const
{
    std::lock_guard<std::mutex> lock(FLastMutex);
    return FLastCapabilities;
}

void WorkflowRunner::execute(const std::shared_ptr<Workflow>& workflow, std::optional<int> sessions)
{
    const QString name = workflow->name();
    emit started(name);
    bool ok = false;
    try {
        RunSettings settings = FSettingsSource();
        // For example, 0 becomes 1, and anything above MaxSessions becomes MaxSessions.
        if (sessions)
            settings.sessions = qBound(1, *sessions, RunSettings::MaxSessions);
        HomeLock home(settings.programFolder);
        bool locked = home.tryLock();
        // If the folder is not free, a waiting workflow announces the holder and waits with the
        // stop flag as its end test. Any other workflow warns unless it is quiet, and runs
        // nothing.
        if (!locked && workflow->waitsWhenBusy()) {
            emit waitingForOtherRun(home.holder());
            locked = home.lock([this] { return FStop.requested(); });
        } else if (!locked && !workflow->quietWhenBusy()) {
            FInteraction.ShowMessage(Interaction::Kind::Warning, QLatin1String(BusyCaption), GetLangText(BusyMessageKey));
        }
        if (locked) {
            // Made on the worker thread at the first run that gets the lock, then kept for later
            // runs.
            if (!FLink)
                FLink = FLinkFactory();
            FLink->setClock(FClock);
            FLink->setTraceFolder(settings.programFolder);
            // The link's own stop state is cleared before attaching, so attach re-applies a stop
            // that was requested earlier.
            FLink->clearStopRequest();
            FStop.attach(FLink.get());
            OneQuestionAtATime interaction(FInteraction);
            WorkflowContext context(*FLink, FStatus, FProgress, interaction, FStop, FCapabilities, settings, FClock);
            context.newLink = FLinkFactory;
            ok = workflow->run(context);
            FStop.detach(FLink.get());
        }
    } catch (const std::exception& error) {
        // The exception skipped the detach after run; ok stays false, and the exception's text
        // follows sRunError.
        FStop.detach(FLink.get());
        FStatus.AddLine(GetLangText(RunErrorKey) + QLatin1Char(' ') + QString::fromUtf8(error.what()));
    }
    {
        std::lock_guard<std::mutex> lock(FLastMutex);
        FLastCapabilities = FCapabilities;
    }
    // Cleared before finished is queued, so a receiver of finished finds the runner idle and may
    // start the next run.
    FBusy.store(false);
    // Reported through the runner's own thread, so whoever waits for it in an event loop cannot
    // miss a run that ended before the wait began.
    QMetaObject::invokeMethod(
        this, [this, name, ok] { emit finished(name, ok); }, Qt::QueuedConnection);
}
