#include "WorkflowRunner.h"

#include "Interaction.h"
#include "LinkSettings.h"
#include "Workflow.h"
#include "WorkflowContext.h"

#include "config/LanguageTable.h"
#include "config/ProgramFolder.h"
#include "config/SystemSettings.h"
#include "config/WorkDirectory.h"
#include "link/TPBusComm.h"
#include "status/StatusSink.h"


namespace {

constexpr char RunErrorKey[] = "sRunError";

} // namespace

WorkflowRunner::WorkflowRunner(StatusSink& status, ProgressSink& progress, Interaction& interaction, QObject* parent)
    : QObject(parent)
    , FStatus(status)
    , FProgress(progress)
    , FInteraction(interaction)
    , FLinkFactory([] { return std::make_unique<TPBusComm>(); })
    , FClock(systemClock())
    , FWorker(new QObject)
{
    FThread.setObjectName(QStringLiteral("workflow"));
    FWorker->moveToThread(&FThread);
    connect(&FThread, &QThread::finished, FWorker, &QObject::deleteLater);
    FThread.start();
}

WorkflowRunner::~WorkflowRunner()
{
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

bool WorkflowRunner::start(std::shared_ptr<Workflow> workflow)
{
    if (!workflow)
        return false;
    bool idle = false;
    if (!FBusy.compare_exchange_strong(idle, true))
        return false;
    FStop.clear();
    QMetaObject::invokeMethod(
        FWorker, [this, workflow] { execute(workflow); }, Qt::QueuedConnection);
    return true;
}

void WorkflowRunner::requestStop()
{
    FStop.request();
}

ScaleCapabilities WorkflowRunner::lastCapabilities() const
{
    QMutexLocker lock(&FLastMutex);
    return FLastCapabilities;
}

void WorkflowRunner::execute(const std::shared_ptr<Workflow>& workflow)
{
    const QString name = workflow->name();
    emit started(name);
    bool ok = false;
    try {
        if (!FLink)
            FLink = FLinkFactory();
        FLink->setClock(FClock);
        FLink->clearStopRequest();
        FStop.attach(FLink.get());
        const SystemSettings& settings = systemSettings();
        WorkflowContext context { *FLink,
                                  FStatus,
                                  FProgress,
                                  FInteraction,
                                  FStop,
                                  FCapabilities,
                                  LinkSettings::read(settings.SettingsFile.get()),
                                  settings.ProgramFolder.isEmpty() ? ProgramFolder::path() : settings.ProgramFolder,
                                  WorkDirectory::current(),
                                  FClock };
        ok = workflow->run(context);
    } catch (const std::exception& error) {
        FStatus.AddLine(GetLangText(RunErrorKey) + QLatin1Char(' ') + QString::fromUtf8(error.what()));
    }
    {
        QMutexLocker lock(&FLastMutex);
        FLastCapabilities = FCapabilities;
    }
    FBusy.store(false);
    // Reported through the runner's own thread, so whoever waits for it in an event loop cannot
    // miss a run that ended before the wait began.
    QMetaObject::invokeMethod(
        this, [this, name, ok] { emit finished(name, ok); }, Qt::QueuedConnection);
}
