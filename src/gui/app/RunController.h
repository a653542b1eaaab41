#pragma once

#include "link/ScaleCapabilities.h"
#include "schedule/RunHost.h"
#include "status/ProgressModel.h"
#include "status/TextStatusSink.h"
#include "workflow/QueuedInteraction.h"

#include <QObject>

#include <functional>
#include <memory>

class QWidget;
class TProgressForm;
class TStatusForm;
class Workflow;
class WorkflowRunner;

// The runs of the desktop program: one at a time on the WorkflowRunner's worker thread, their
// status shown in the transfer status window (or the broadcast's progress window), their
// questions and messages asked on the user-interface thread, one at a time. The main window
// only asks for runs and says when to stop.
//
// A download asked for while another run is busy waits in a queue of one and starts as soon as
// that run has ended (its list is taken then); Esc, closing the status window or Cancel in the
// progress window stop the run in progress and drop the waiting download. Another program's
// run in the same program folder makes a download wait for it, any other run is refused with
// "sSystemBusy" (the WorkflowRunner says so).
class RunController : public QObject, public RunHost
{
    Q_OBJECT
public:
    using WorkflowFactory = std::function<std::shared_ptr<Workflow>()>;

    // mainWindow parents the questions when neither run window is shown.
    explicit RunController(QWidget& mainWindow, QObject* parent = nullptr);
    ~RunController() override;
    // The windows that show the runs (made with statusText() and progress()); once, before any run.
    void setWindows(TStatusForm& statusForm, TProgressForm& progressForm);

    WorkflowRunner& runner() override { return *FRunner; }
    TextStatusSink& statusText() override { return FStatusSink; }
    ProgressModel& progress() { return FProgressModel; }
    ScaleCapabilities lastCapabilities() const;

    // A run shown in the transfer status window; false (nothing started) while another runs.
    bool startStatusRun(std::shared_ptr<Workflow> workflow) override;
    // A run shown in the progress window; false (the window is not shown) while another runs.
    bool startProgressRun(std::shared_ptr<Workflow> workflow);
    // The download made by make: now when no run is busy, else as soon as the run ends. A
    // download asked for again while one waits replaces the waiting one.
    void queueDownload(WorkflowFactory make);
    bool downloadWaiting() const { return static_cast<bool>(FWaitingDownload); }
    // The run in progress stops (every session's wait ends at once); a waiting download is dropped.
    void stop();

signals:
    // A run began its status: the transfer status window is to be shown for the scale list.
    void statusWindowWanted();
    // A note for the status bar (a download waiting for another program's run).
    void note(const QString& text);

private:
    void runFinished();
    void startWaitingDownload();
    QWidget* dialogParent();

    QWidget& FMainWindow;
    TStatusForm* FStatusForm = nullptr;
    TProgressForm* FProgressForm = nullptr;
    TextStatusSink FStatusSink;
    ProgressModel FProgressModel;
    QueuedInteraction FInteraction;
    std::unique_ptr<WorkflowRunner> FRunner;
    WorkflowFactory FWaitingDownload;
    bool FProgressRun = false;
    bool FStatusRun = false; // the run in progress shows the transfer status window
};
