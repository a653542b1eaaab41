/*
 * Runs a scale workflow over the scale list rows 1..RowCount. Each taken row gets its report
 * lines, is connected, optionally read, and handed to ScaleSteps, and its mark is added to the
 * summary under a mutex. With one session the run's own link visits the rows in order. With more,
 * the run's thread hands rows through mailboxes to session threads that each own a link: one
 * serial session for all serial rows, and up to the configured count of IP sessions. The subclass
 * hooks are called around this, and run resets the summary first.
 */
#include "ScaleWorkflow.h"

#include "WorkflowContext.h"

#include "app/LangFormat.h"
#include "config/CodePage.h"
#include "config/LanguageTable.h"
#include "config/TextRules.h"
#include "link/LinkError.h"
#include "status/StatusText.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <vector>

namespace {

using RowState = StatusSink::RowState;

constexpr char OpenPortErrorKey[] = "sOpenPortError";
constexpr char StoppedKey[] = "sStoppedByUser";
constexpr char NothingSelectedCaption[] = "TESSRA";

QString text(const char* key)
{
    return GetLangText(key);
}

// Gives the language text followed by "...", the form used for a step before its outcome is known.
QString dots(const char* key)
{
    return GetLangText(key) + QStringLiteral("...");
}

// The line under "Connect...failed" that says why; none when the user stopped the run.
QString connectFailureReason(const TPBusComm::TFailure& failure)
{
    switch (failure.kind) {
    case TPBusComm::TFailure::NoAnswer:
        return LangFormat("sConnectNoAnswer", { QString::number(failure.tries), QString::number(failure.intervalMs) });
    case TPBusComm::TFailure::Refused:
        return text("sConnectRefused");
    case TPBusComm::TFailure::PortError:
        return LangFormat("sConnectPortError", { failure.detail });
    // Both cases give an empty text, which visitScale then leaves out.
    case TPBusComm::TFailure::None:
    case TPBusComm::TFailure::Stopped:
        break;
    }
    return {};
}

QString openPortError(const TPBusComm& link, const LinkError& error)
{
    // Puts the port's name between the language text and the link's message, so the line says
    // which port failed.
    return text(OpenPortErrorKey) + QLatin1Char(' ') + link.commName() + QStringLiteral(": ") + error.message();
}

} // namespace

// The sessions of a run that serves several scales at once: one thread and one link per session,
// the IP rows handed to whichever IP session is free, the serial rows queued for the one serial
// session in row order. Made and driven by the run's thread; the destructor waits for every
// session to end.
class ScaleWorkflow::Sessions
{
public:
    Sessions(ScaleWorkflow& workflow, WorkflowContext& context) : FWorkflow(workflow), FContext(context) {}
    // Destroying the sessions also closes the mailboxes and joins every thread, so an early return
    // from walkInSessions leaves no session running.
    ~Sessions() { finish(); }

    // Starts the serial session and waits until its port is open; false, with the reason in
    // error, when the port cannot be opened (no session is left running).
    bool startSerial(QString* error)
    {
        // The promise lets this thread block until the serial thread has tried its port. serve
        // sets it exactly once, to an empty text on success or the error text on failure.
        std::promise<QString> opened;
        std::future<QString> result = opened.get_future();
        startThread([this, &opened] { serve(FSerial, TPBusComm::tmCOM, &opened); });
        *error = result.get();
        if (error->isEmpty())
            return true;
        // After a failed open, serve returns at once, so this wait is short. Popping the thread
        // keeps finish from waiting on it again.
        FThreads.back()->wait();
        FThreads.pop_back();
        return false;
    }
    void startIp(int count)
    {
        // Each IP session is its own thread with its own link, all of them taking rows from the
        // one IP mailbox.
        for (int i = 0; i < count; ++i)
            startThread([this] { serve(FIp, TPBusComm::tmTCPIP, nullptr); });
    }

    // Hands the row to a free IP session, waiting for one; false when the walk is to end
    // instead (a stop, or a step that ended the run), the row left unserved.
    bool handOutIp(int row) { return FIp.put(row, [this] { return walkEnds(); }, true); }
    // Serial rows do not wait for an idle session: the mailbox queues them all for the single
    // serial session, which serves them in row order.
    bool handOutSerial(int row) { return FSerial.put(row, [this] { return walkEnds(); }, false); }

    // A session saw a stop request (or a step ended the run): no more rows are handed out.
    bool walkEnds() const { return FContext.stopRequested() || FWorkflow.runEnded(); }
    bool sawStop() const { return FSawStop.load(); }

    // No more rows: every session ends once its rows are served.
    void finish()
    {
        // Closing both mailboxes makes take() return nothing once a queue is empty. Each session
        // therefore finishes its queued rows and then closes its link.
        FIp.close();
        FSerial.close();
        for (const std::unique_ptr<QThread>& thread : FThreads)
            thread->wait();
        FThreads.clear();
    }

private:
    // A session's thread is a QThread: the serial port's notifiers need one.
    template <typename Function>
    void startThread(Function&& body)
    {
        // QThread::create runs body on the new thread. The objects are kept so that finish can
        // wait on each one.
        FThreads.emplace_back(QThread::create(std::forward<Function>(body)));
        FThreads.back()->setObjectName(QStringLiteral("session"));
        FThreads.back()->start();
    }

    // Rows waiting for a session. An IP row is handed out only to a session that is free, so the
    // run's thread walks the list no faster than the scales are served.
    struct Mailbox {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<int> rows;
        int idle = 0;
        bool closed = false;

        // Returns false without queueing once ends() holds. For example, with 3 idle sessions and
        // 2 rows queued, 3 > 2 lets a third row in, so queued rows never outnumber idle sessions.
        bool put(int row, const std::function<bool()>& ends, bool waitForIdle)
        {
            std::unique_lock<std::mutex> lock(mutex);
            // A stop reaches this wait through the sessions: each one ends its scale at once and
            // comes back idle, so the wait is bounded by one reply interval.
            changed.wait(lock, [&] { return !waitForIdle || idle > static_cast<int>(rows.size()) || ends(); });
            // Checked again after the wait, because the wait may have ended on ends() rather than
            // on a free session.
            if (ends())
                return false;
            rows.push_back(row);
            changed.notify_all();
            return true;
        }
        std::optional<int> take()
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Counting itself idle before waiting is what lets put's wait pass; the notify wakes a
            // run thread that is blocked in put.
            ++idle;
            changed.notify_all();
            changed.wait(lock, [&] { return !rows.empty() || closed; });
            --idle;
            // The queue is empty here only when the mailbox was closed, and the session then ends.
            if (rows.empty())
                return std::nullopt;
            const int row = rows.front();
            rows.pop_front();
            return row;
        }
        void close()
        {
            std::lock_guard<std::mutex> lock(mutex);
            closed = true;
            changed.notify_all();
        }
        // Wakes the waiters without changing state, so a put that waits for an idle session checks
        // ends() again after each served row.
        void wake()
        {
            std::lock_guard<std::mutex> lock(mutex);
            changed.notify_all();
        }
    };

    // One session, on its own thread: its link, opened for the run's mode, serves the rows of
    // its mailbox until the mailbox closes. opened (the serial session) is told the port's
    // error, or an empty text once the port is open.
    void serve(Mailbox& mailbox, TPBusComm::TMode mode, std::promise<QString>* opened)
    {
        // newLink, when set, supplies the link; otherwise a plain TPBusComm is made. The session
        // owns its link until it returns.
        std::unique_ptr<TPBusComm> link = FContext.newLink ? FContext.newLink() : std::make_unique<TPBusComm>();
        link->setClock(FContext.clock);
        link->setTraceFolder(FContext.settings.programFolder);
        const QByteArray defaultHost = FContext.linkSettings.defaultHost();
        try {
            FContext.linkSettings.applyTo(*link);
            FWorkflow.PrepareLink(*link);
            link->setMode(mode);
            link->OpenLink(true, defaultHost, TPBusComm::DefaultUdpPort);
        } catch (const LinkError& error) {
            // Only the serial session carries a promise; an IP session whose link cannot open
            // returns without serving any row.
            if (opened)
                opened->set_value(openPortError(*link, error));
            return;
        }
        if (opened)
            opened->set_value(QString());
        // Registered with the run's stop for as long as rows are served, and removed again before
        // the link is closed.
        FContext.stop.attach(link.get());

        ScaleCapabilities capabilities;
        while (const std::optional<int> row = mailbox.take()) {
            if (walkEnds()) {
                // Handed out before the stop came: the row is not reached and keeps no mark.
                FSawStop = FSawStop || FContext.stopRequested();
                continue;
            }
            // Each row starts from the capabilities the run had before the walk, not from what the
            // previous row's scale reported.
            capabilities = FWorkflow.FStartCapabilities;
            const RowState state = FWorkflow.serveRow(FContext, *link, capabilities, *row);
            // A row that did not end Done while a stop was requested counts as a stop for the
            // summary.
            if (state != RowState::Done && FContext.stopRequested())
                FSawStop = true;
            // Wakes the run's thread, which may be blocked in handOutIp, so it checks walkEnds
            // again after each row.
            FIp.wake();
        }

        FContext.stop.detach(link.get());
        try {
            // The mode is set again because serveRow may have switched it per row. OpenLink with
            // false closes the link.
            link->setMode(mode);
            link->OpenLink(false, defaultHost, TPBusComm::DefaultUdpPort);
        } catch (const LinkError&) {
            // Closing a port that is gone leaves nothing to undo.
        }
    }

    ScaleWorkflow& FWorkflow;
    WorkflowContext& FContext;
    Mailbox FIp;
    Mailbox FSerial;
    std::vector<std::unique_ptr<QThread>> FThreads;
    std::atomic<bool> FSawStop { false };
};

ScaleWorkflow::ScaleWorkflow(ScaleListSnapshot list, ScaleLoopOptions options)
    : FList(std::move(list))
    , FOptions(std::move(options))
    , FResultMutex(std::make_unique<std::mutex>())
{
}

ScaleWorkflow::~ScaleWorkflow() = default;

bool ScaleWorkflow::takesRow(const ScaleRow& row) const
{
    if (!row.hasAddress())
        return false;
    if (!FOptions.onlyAddress.isEmpty() && row.address() != TextRules::trimmed(FOptions.onlyAddress))
        return false;
    return FOptions.rows == ScaleLoopOptions::Rows::AllWithAddress || row.selected();
}

bool ScaleWorkflow::BeforeRun(WorkflowContext&)
{
    return true;
}

void ScaleWorkflow::PrepareLink(TPBusComm&) {}

void ScaleWorkflow::ScaleFinished(WorkflowContext&, const ScaleVisit&, StatusSink::RowState) {}

void ScaleWorkflow::AfterRun(WorkflowContext& context, const RunSummary&)
{
    // An empty footerKey gives an empty footer text instead of a language lookup.
    context.status.AddRunFooter(FOptions.footerKey.isEmpty() ? QString() : GetLangText(FOptions.footerKey));
    if (FOptions.dayLog)
        context.status.WriteDayLog();
}

int ScaleWorkflow::LfzkTableSize(SessionContext&) const
{
    return 0;
}

bool ScaleWorkflow::runEnded() const
{
    // Locked because session threads set Ended in visitScale while the run's thread and the other
    // sessions read it.
    std::lock_guard<std::mutex> lock(*FResultMutex);
    return FSummary.Ended;
}

void ScaleWorkflow::warnNothingTaken(WorkflowContext& context)
{
    const QString warning = text("sCheckSelectionIpSn");
    context.status.AddLine(warning);
    context.interaction.ShowMessage(Interaction::Kind::Warning, QString::fromLatin1(NothingSelectedCaption), warning);
}

bool ScaleWorkflow::run(WorkflowContext& context)
{
    // Reset before BeforeRun so a run never starts with the previous run's summary, capabilities
    // read or declined flag.
    FSummary = {};
    FReadLast.reset();
    FRowsDeclined = false;
    StatusSink& status = context.status;
    status.BeginRun();
    if (!BeforeRun(context)) {
        // A refusal from BeforeRun is reported as a stop only when the user asked for one;
        // otherwise it returns false with no line.
        if (context.stopRequested()) {
            FSummary.Stopped = true;
            status.AddLine(text(StoppedKey));
        }
        return false;
    }
    // Declined rows still get the closing steps with an empty summary, but no row is walked.
    if (FRowsDeclined) {
        AfterRun(context, FSummary);
        return false;
    }

    // A single serial row puts the one-by-one link in COM mode, and ipRows bounds how many IP
    // sessions are worth starting. Rows whose address does not parse count as neither.
    bool anySerial = false;
    int ipRows = 0;
    for (const ScaleRow& row : FList.Rows) {
        if (!takesRow(row))
            continue;
        const std::optional<ScaleTarget> target = ScaleTarget::of(row.address());
        anySerial = anySerial || (target && !target->IsIP);
        ipRows += target && target->IsIP ? 1 : 0;
    }
    const TPBusComm::TMode runMode = anySerial ? TPBusComm::tmCOM : TPBusComm::tmTCPIP;
    // For example, sessions 8 with 3 IP rows starts 3 IP sessions, while sessions 0 or 1 is
    // bounded to 1 and walks the rows one by one.
    FParallel = qBound(1, context.settings.sessions, RunSettings::MaxSessions) > 1;
    if (FParallel)
        walkInSessions(context, anySerial, qMin(ipRows, context.settings.sessions));
    else
        walkOneByOne(context, runMode);
    if (FSummary.Stopped)
        status.AddLine(text(StoppedKey));
    // Sessions finish rows out of order, so the results are sorted by row number; the one-by-one
    // walk already appends them in order.
    std::sort(FSummary.Results.begin(), FSummary.Results.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Only a parallel run sets FReadLast; the one-by-one walk reads straight into
    // context.capabilities.
    if (FReadLast)
        context.capabilities = *FReadLast;

    AfterRun(context, FSummary);
    return FSummary.allDone();
}

void ScaleWorkflow::walkOneByOne(WorkflowContext& context, TPBusComm::TMode runMode)
{
    StatusSink& status = context.status;
    TPBusComm& link = context.link;
    const QByteArray defaultHost = context.linkSettings.defaultHost();
    try {
        context.linkSettings.applyTo(link);
        PrepareLink(link);
        link.setMode(runMode);
        link.OpenLink(true, defaultHost, TPBusComm::DefaultUdpPort);
        // Set only after the open has succeeded; a failed open leaves it false and marks no row.
        FSummary.LinkOpened = true;
    } catch (const LinkError& error) {
        status.AddLine(openPortError(link, error));
        return;
    }

    context.stop.attach(&link);
    for (int row = 1; row <= ScaleListLayout::RowCount; ++row) {
        if (context.stopRequested()) {
            FSummary.Stopped = true;
            break;
        }
        if (!takesRow(FList.row(row))) {
            status.SetRowState(row, RowState::Skipped);
            // Warns only when the last row is not taken either and no earlier row reached
            // serveRow; invalid rows count as reached, because serveRow records them.
            if (FOptions.warnWhenNothingTaken && row == ScaleListLayout::RowCount && FSummary.Results.isEmpty())
                warnNothingTaken(context);
            continue;
        }
        // A row whose address does not parse is still passed to serveRow so it gets marked, but
        // for it the checks for an ended run or a stop are skipped.
        const bool valid = ScaleTarget::of(FList.row(row).address()).has_value();
        const RowState state = serveRow(context, link, context.capabilities, row);
        if (!valid)
            continue;
        if (FSummary.Ended)
            break;
        // A stop is taken as the row's cause only when the row failed; after a Done row the stop
        // is caught at the top of the loop.
        if (state != RowState::Done && context.stopRequested()) {
            FSummary.Stopped = true;
            break;
        }
    }
    try {
        // Closes the link in the run's mode, whatever mode the last row left it in.
        link.setMode(runMode);
        link.OpenLink(false, defaultHost, TPBusComm::DefaultUdpPort);
    } catch (const LinkError&) {
        // Closing a port that is gone leaves nothing to undo.
    }
}

void ScaleWorkflow::walkInSessions(WorkflowContext& context, bool anySerial, int ipSessions)
{
    StatusSink& status = context.status;
    // Saved so that every session can start each row from these; sessions cannot share
    // context.capabilities.
    FStartCapabilities = context.capabilities;
    Sessions sessions(*this, context);
    if (anySerial) {
        QString error;
        // When the serial port fails, no IP session is started and LinkOpened stays false.
        if (!sessions.startSerial(&error)) {
            status.AddLine(error);
            return;
        }
    }
    FSummary.LinkOpened = true;
    // ipSessions is 0 only when no taken row is a valid IP address, and then handOutIp is never
    // called.
    sessions.startIp(ipSessions);

    int handedOut = 0;
    for (int row = 1; row <= ScaleListLayout::RowCount; ++row) {
        if (context.stopRequested()) {
            FSummary.Stopped = true;
            break;
        }
        if (runEnded())
            break;
        const ScaleRow& texts = FList.row(row);
        if (!takesRow(texts)) {
            status.SetRowState(row, RowState::Skipped);
            // handedOut also counts rows with an invalid address, so such a row suppresses the
            // warning just as in the one-by-one walk.
            if (FOptions.warnWhenNothingTaken && row == ScaleListLayout::RowCount && handedOut == 0)
                warnNothingTaken(context);
            continue;
        }
        ++handedOut;
        const std::optional<ScaleTarget> target = ScaleTarget::of(texts.address());
        // Invalid addresses are marked by the run's thread using the context's link; serveRow
        // returns before it touches the link.
        if (!target) {
            serveRow(context, context.link, context.capabilities, row);
            continue;
        }
        // A failed hand-out leaves this row unserved and without a mark.
        if (!(target->IsIP ? sessions.handOutIp(row) : sessions.handOutSerial(row))) {
            FSummary.Stopped = FSummary.Stopped || context.stopRequested();
            break;
        }
    }
    // Lets every session drain its queue and end; only after that are the sessions' stop sightings
    // read.
    sessions.finish();
    FSummary.Stopped = FSummary.Stopped || sessions.sawStop();
}

StatusSink::RowState ScaleWorkflow::serveRow(WorkflowContext& context, TPBusComm& link, ScaleCapabilities& capabilities, int row)
{
    StatusSink& status = context.status;
    ScaleReport report(status, row);
    const ScaleRow& texts = FList.row(row);
    report.AddLine(QString(FOptions.separatorLength, QLatin1Char('-')));
    report.AddLine(text("sDeptment") + CodePage::toText(texts.department()));
    report.AddLine(text("sLabelScale") + CodePage::toText(texts.labelScale()));
    const std::optional<ScaleTarget> target = ScaleTarget::of(texts.address());
    if (!target) {
        report.SetState(RowState::Skipped);
        report.AddLine(text("sInvalidSerialNo"));
        {
            // Results is shared with the session threads, so appending to it is locked.
            std::lock_guard<std::mutex> lock(*FResultMutex);
            FSummary.Results.append({ row, RowState::Skipped });
        }
        status.EndScale(row, RowState::Skipped, FOptions.dayLog);
        return RowState::Skipped;
    }
    // fixedScaleNo, when set, replaces the number derived from the address for every row.
    const ScaleVisit visit { row, texts, *target, FOptions.fixedScaleNo.value_or(target->ScaleNo) };
    // Host and mode are set per row because the one link of the one-by-one walk serves both IP and
    // serial rows.
    link.setHost(target->Address);
    link.setMode(target->IsIP ? TPBusComm::tmTCPIP : TPBusComm::tmCOM);
    report.AddLine(text("sSerialNo") + CodePage::toText(target->Address));
    if (FOptions.startTimeLines) {
        report.AddLine(QString());
        report.AddLine(QString());
        report.AddLine(text("sStartAt") + StatusText::dateTimeText(context.now()));
    } else {
        report.AddLine(QString());
    }
    report.SetState(RowState::Doing);
    report.AddLine(dots("sConnect"));

    // Carries this session's link and capabilities together with the run-wide settings,
    // interaction, progress, stop, prepared work and clock.
    SessionContext session { link,          report,        capabilities, context.settings, context.interaction,
                             context.progress, context.stop, context.prepared, context.clock };
    const RowState state = visitScale(session, report, visit);
    {
        std::lock_guard<std::mutex> lock(*FResultMutex);
        FSummary.Results.append({ row, state });
        // ScaleFinished runs under the result mutex, so overriding code sees one call at a time
        // even from parallel sessions.
        ScaleFinished(context, visit, state);
    }
    status.EndScale(row, state, FOptions.dayLog);
    return state;
}

StatusSink::RowState ScaleWorkflow::visitScale(SessionContext& session, ScaleReport& report, const ScaleVisit& visit)
{
    TPBusComm& link = session.link;
    // Marks the row Error and adds the line unless it is empty, so a caller can fail without a
    // message.
    const auto fail = [&](const QString& line) {
        report.SetState(RowState::Error);
        if (!line.isEmpty())
            report.AddLine(line);
        return RowState::Error;
    };
    try {
        bool connected = false;
        TPBusComm::TFailure connectFailure;
        try {
            connected = link.Connect(visit.ScaleNo);
            if (!connected)
                connectFailure = link.lastFailure();
        } catch (const LinkError& error) {
            // A port error thrown by Connect becomes a failure with zero tries, so the reason line
            // carries the error's message.
            connectFailure = { TPBusComm::TFailure::PortError, 0, 0, error.message() };
        }
        if (!connected) {
            const RowState state = fail(dots("sConnect") + text("sError"));
            const QString reason = connectFailureReason(connectFailure);
            if (!reason.isEmpty())
                report.AddLine(reason);
            return state;
        }
        if (FOptions.readCapabilities) {
            // Fills the session's capabilities; in a parallel run the last set read is also kept
            // for the run's context.
            if (!ReadCapabilities(link, session.capabilities, report, LfzkTableSize(session)))
                return fail(text("sCommunicateError"));
            if (FParallel) {
                std::lock_guard<std::mutex> lock(*FResultMutex);
                FReadLast = session.capabilities;
            }
        }
        const StepResult result = ScaleSteps(session, visit);
        if (!result.Ok) {
            // Ended stops the walk: walkOneByOne breaks after this row, and the sessions skip the
            // rows they still have queued.
            if (result.EndsRun) {
                std::lock_guard<std::mutex> lock(*FResultMutex);
                FSummary.Ended = true;
            }
            // The scale is disconnected here only when LetGo is set.
            if (result.LetGo)
                link.Disconnect(visit.ScaleNo);
            return fail(result.MessageKey.isEmpty() ? QString() : GetLangText(result.MessageKey));
        }
        // When the steps end the session themselves, no disconnect is sent.
        if (!FOptions.stepsEndSession) {
            report.AddLine(dots("sDisconnect"));
            if (!link.Disconnect(visit.ScaleNo))
                return fail(dots("sDisconnect") + text("sError"));
        }
        report.SetState(RowState::Done);
        report.AddLine(GetLangText(FOptions.successKey));
        return RowState::Done;
    } catch (const LinkError& error) {
        return fail(error.message());
    } catch (const std::exception& error) {
        const RowState state = fail(QString::fromUtf8(error.what()));
        try {
            link.Disconnect(visit.ScaleNo);
        } catch (const LinkError&) {
            // The scale is marked already; a link that broke as well changes nothing.
        }
        return state;
    }
}
