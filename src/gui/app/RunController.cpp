/*
 * Runs the desktop program's workflows through one WorkflowRunner and brings their output to the
 * user-interface thread. The status sink's signals feed the transfer status window and the
 * progress model feeds the progress window. The queued interaction's questions and messages become
 * dialogs, and their answers go back through Answer(id, …). The runner is built on references to
 * these three members, which are declared before it and outlive it. setWindows() must come before
 * the first run. When a run finishes, its window state is settled and the single waiting download
 * is tried.
 */
#include "RunController.h"

#include "app/LangFormat.h"
#include "common/DesktopOpener.h"
#include "common/UserDialogs.h"
#include "status/TProgressForm.h"
#include "status/TStatusForm.h"

#include "workflow/WorkflowRunner.h"

#include <QWidget>

RunController::RunController(QWidget& mainWindow, QObject* parent)
    : QObject(parent)
    , FMainWindow(mainWindow)
    , FRunner(std::make_unique<WorkflowRunner>(FStatusSink, FProgressModel, FInteraction))
{
    connect(FRunner.get(), &WorkflowRunner::finished, this, &RunController::runFinished);
    connect(FRunner.get(), &WorkflowRunner::waitingForOtherRun, this,
            [this](const QString& holder) { emit note(LangFormat("sWaitingForOtherRun", { holder })); });

    // The id pairs each answer with its question. The worker side waits on that id until askYesNo
    // returns here on the user-interface thread.
    connect(&FInteraction, &QueuedInteraction::questionAsked, this, [this](int id, int, const QString& caption, const QString& text) {
        FInteraction.Answer(id, UserDialogs::askYesNo(dialogParent(), caption, text));
    });
    connect(&FInteraction, &QueuedInteraction::messageShown, this, [this](int id, int kind, const QString& caption, const QString& text) {
        // Only Error and Warning are mapped by name; every other kind is shown as information.
        const UserDialogs::Kind shown = kind == int(Interaction::Kind::Error)     ? UserDialogs::Kind::Error
                                        : kind == int(Interaction::Kind::Warning) ? UserDialogs::Kind::Warning
                                                                                  : UserDialogs::Kind::Information;
        UserDialogs::message(dialogParent(), shown, caption, text);
        // A message has no choice, so true is sent once the dialog is closed; it tells the waiting
        // side to go on.
        FInteraction.Answer(id, true);
    });
    connect(&FInteraction, &QueuedInteraction::fileToOpen, this, [](const QString& path) { DesktopOpener::openText(path); });
}

RunController::~RunController()
{
    // The runner is destroyed first, while the sink, model and interaction it refers to and this
    // object's connections still exist.
    FRunner.reset();
}

void RunController::setWindows(TStatusForm& statusForm, TProgressForm& progressForm)
{
    FStatusForm = &statusForm;
    FProgressForm = &progressForm;
    // The sink emits on the worker thread and the sessions' threads: these connections are queued.
    connect(&FStatusSink, &TextStatusSink::runStarted, this, [this] {
        FStatusRun = true;
        emit statusWindowWanted();
    });
    connect(&FStatusSink, &TextStatusSink::lineAdded, FStatusForm, &TStatusForm::AddLine);
    connect(&FStatusSink, &TextStatusSink::lastLineReplaced, FStatusForm, &TStatusForm::ReplaceLastLine);
    connect(&FStatusSink, &TextStatusSink::scaleLineAdded, FStatusForm, &TStatusForm::AddScaleLine);
    connect(&FStatusSink, &TextStatusSink::scaleLastLineReplaced, FStatusForm, &TStatusForm::ReplaceLastScaleLine);
    connect(&FStatusSink, &TextStatusSink::scaleEnded, FStatusForm, [this](int row) { FStatusForm->EndScale(row); });
    connect(&FStatusSink, &TextStatusSink::rowStateChanged, FStatusForm, &TStatusForm::SetRowState);
    // Closing the status window or Cancel in the progress window both end in stop(), which also
    // drops a waiting download.
    connect(FStatusForm, &TStatusForm::stopRequested, this, &RunController::stop);
    connect(FProgressForm, &TProgressForm::stopRequested, this, &RunController::stop);
}

ScaleCapabilities RunController::lastCapabilities() const
{
    return FRunner->lastCapabilities();
}

QWidget* RunController::dialogParent()
{
    // Questions go in front of whichever run window is shown, with the progress window first and
    // the main window last.
    if (FProgressForm && FProgressForm->isVisible())
        return FProgressForm;
    return FStatusForm && FStatusForm->isVisible() ? static_cast<QWidget*>(FStatusForm) : &FMainWindow;
}

bool RunController::startStatusRun(std::shared_ptr<Workflow> workflow)
{
    return FRunner->start(std::move(workflow));
}

bool RunController::startProgressRun(std::shared_ptr<Workflow> workflow)
{
    // Checked before the model is shown, so a refusal while busy leaves a visible progress window
    // as it is.
    if (FRunner->isBusy())
        return false;
    // The model is shown before the start so the window is up when the first progress arrives. The
    // window is hidden again only when the start was refused.
    FProgressModel.Show();
    FProgressRun = FRunner->start(std::move(workflow));
    if (!FProgressRun && FProgressForm)
        FProgressForm->hide();
    return FProgressRun;
}

void RunController::queueDownload(WorkflowFactory make)
{
    // Only one download waits: a new factory replaces an earlier one that has not started.
    FWaitingDownload = std::move(make);
    startWaitingDownload();
}

void RunController::startWaitingDownload()
{
    // The factory is called only when the runner is free, so the snapshot it takes is the list at
    // the real start.
    if (!FWaitingDownload || FRunner->isBusy())
        return;
    // The list as it is when the download really starts.
    if (FRunner->start(FWaitingDownload()))
        FWaitingDownload = nullptr;
}

void RunController::stop()
{
    FRunner->requestStop();
    FWaitingDownload = nullptr;
}

void RunController::runFinished()
{
    // The flag is cleared before anything else, so the next run starts with a clean state.
    if (FStatusRun) {
        FStatusRun = false;
        if (FStatusForm && FStatusForm->isVisible())
            FStatusForm->RunFinished();
    }
    if (FProgressRun) {
        FProgressRun = false;
        // An error stays on the screen until the operator acknowledges it with OK.
        if (FProgressModel.state() == ProgressModel::Running && FProgressForm)
            FProgressForm->hide();
    }
    // Every ended run gives a waiting download its chance to start, including a run that failed or
    // was stopped.
    startWaitingDownload();
}
