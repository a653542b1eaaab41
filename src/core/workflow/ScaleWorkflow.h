#pragma once

#include "ScaleListRun.h"
#include "ScaleTarget.h"

#include "link/ScaleCapabilities.h"
#include "link/TPBusComm.h"
#include "scalelist/ScaleRow.h"
#include "status/StatusSink.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <mutex>
#include <optional>

struct SessionContext;
struct WorkflowContext;
class ScaleReport;

// How a scale workflow walks the scale list.
struct ScaleLoopOptions {
    enum class Rows {
        Selected, // rows whose selection mark is "Y" and that have an address
        AllWithAddress, // every row with an address, marked or not (the network test)
    };
    Rows rows = Rows::Selected;
    // Set for a run started by a machine's task: only rows with exactly this address are taken.
    QByteArray onlyAddress;
    // Read the scale's capabilities right after the connect (the transfers do; the scale model
    // of the settings then follows the scale).
    bool readCapabilities = false;
    // After the address line: two empty lines and "sStartAt" with the date and time (the
    // transfers), instead of one empty line.
    bool startTimeLines = false;
    // The scale number sent instead of the one of the address (the network test sends 1234).
    std::optional<qint32> fixedScaleNo;
    // The steps end the scale's session themselves (the program update leaves update mode, which
    // restarts the scale): the loop then sends no disconnect after steps that succeeded.
    bool stepsEndSession = false;
    // The line of a scale that ended well.
    QByteArray successKey = "sOK";
    // The length of the line of "-" that opens each scale's lines (the download's is shorter).
    int separatorLength = 58;
    // The text of the run's footer that the standard closing adds.
    QByteArray footerKey;
    // When no row was taken: the line "sCheckSelectionIpSn", also shown as a message.
    bool warnWhenNothingTaken = false;
    // The run's text goes to the day's log: each scale's block as soon as the scale is done,
    // the rest when the run closes (the network test writes its report instead).
    bool dayLog = true;
};

// The scale in hand: its row, the row's texts and how it is reached.
struct ScaleVisit {
    int Row = 0;
    const ScaleRow& Texts;
    ScaleTarget Target;
    qint32 ScaleNo = 0; // the number connected with
};

// What a workflow's own steps for one scale came to.
struct StepResult {
    bool Ok = true;
    // The line added when the steps failed; empty when they reported the failure themselves.
    QByteArray MessageKey;
    // The failure ends the whole run (after the closing lines), not only this scale.
    bool EndsRun = false;
    // The steps stopped before anything reached the scale (a file that cannot be used, with its
    // line added): the link is sound, so the scale is disconnected before it is marked.
    bool LetGo = false;

    static StepResult success() { return {}; }
    static StepResult failure(const QByteArray& messageKey = "sCommunicateError") { return { false, messageKey, false, false }; }
    static StepResult fatal(const QByteArray& messageKey) { return { false, messageKey, true, false }; }
    static StepResult refused() { return { false, {}, false, true }; }
};

// The one loop over the scale list that every scale workflow runs (network test, download,
// updates, account upload, reports, parameter and hotkey transfers). A workflow derives from
// this, chooses its ScaleLoopOptions and adds its own work through the hooks below; the loop
// itself is never copied.
//
// Sessions. The run serves its scales in sessions: a session owns a link (TPBusComm with its
// own UDP socket), the capabilities of the scale it serves and that scale's report, and serves
// one scale at a time. RunSettings::sessions (SYSTEM.CFG [Comm] "Parallel sessions", or the
// run's own choice) says how many IP scales are served at once:
// - 1: one session visits every row in order on the run's own link (WorkflowContext::link),
//   exactly as the scales were always visited;
// - more: each taken IP row goes to the next free one of that many sessions, each on a thread
//   and a link of its own; the rows on the serial line are served in row order by one session
//   of their own on the one port.
// The run's thread walks the rows and hands them out; BeforeRun and AfterRun run once, on it.
//
// run() does, on the run's thread:
//   1. BeginRun on the status sink (the status window opens empty); BeforeRun.
//   2. Link set-up from the run's settings (LinkSettings::applyTo: broadcast off, port, speed,
//      retry interval and count), then PrepareLink, for each session's link. The serial port is
//      opened when any row the run takes has a valid serial number, once for the whole run and
//      only then (with one session the run's link opens in serial mode and still reaches the IP
//      scales over UDP port 5001). A port that cannot be opened adds the line "sOpenPortError"
//      with the port and the reason and goes to step 5.
//   3. For each row 1..98: a stop request or a step that ends the run ends the walk (rows not
//      reached keep no mark). A row the run does not take is marked "S". A taken row goes to a
//      session, which adds to the scale's report: a line of separatorLength "-", "sDeptment" and
//      the department, "sLabelScale" and the label-scale name; an address that cannot name a
//      scale (ScaleTarget) is marked "S" with "sInvalidSerialNo"; then "sSerialNo" and the
//      address, the start lines, mark "D", "sConnect..." and the connect (failure: "E",
//      "sConnect...sError" and a line that says why: no answer after so many tries of so many
//      ms, refused by the scale, or the port's error); the capability read when the options ask
//      (failure: "E" and "sCommunicateError"); ScaleSteps (failure: "E" and its message, after a
//      quiet disconnect when the steps refused the scale before writing to it); "sDisconnect..."
//      and the disconnect, unless the steps end the session themselves (success: "O" and the
//      success text; failure: "E" and "sDisconnect...sError"). An exception out of the steps marks the scale "E" with its
//      message, disconnects quietly and goes on. After a scale that did not end "O", a stop
//      request ends the walk. ScaleFinished is told every taken row's mark; the status sink is
//      told the scale's block is complete (EndScale), which puts it into the day's log when the
//      options keep one.
//   4. The sessions end and their links are closed (OpenLink(false)). A run cut short by a stop
//      request adds the line "sStoppedByUser", so a stop is never read as a fault of the link.
//   5. AfterRun: by default the run's footer (footerKey) and the day's log.
//
// A stop request reaches every session at once: each one's wait ends, its scale is marked "E"
// with the line of the step that was cut, and no further row is handed out.
class ScaleWorkflow : public ScaleListRun
{
public:
    ScaleWorkflow(ScaleListSnapshot list, ScaleLoopOptions options);
    ~ScaleWorkflow() override;

    bool run(WorkflowContext& context) final;

    const ScaleListSnapshot& list() const override { return FList; }
    const ScaleLoopOptions& options() const { return FOptions; }
    // Of the last run.
    const RunSummary& summary() const override { return FSummary; }
    // Whether the run takes the row (by the options, its selection mark and its address).
    bool takesRow(const ScaleRow& row) const override;

protected:
    // Per-run preparation before the link is touched (images every scale shares, questions to
    // the user). False ends the run at once: no link, no marks, no closing lines (only the line
    // "sStoppedByUser" when a stop request was the cause).
    virtual bool BeforeRun(WorkflowContext& context);
    // After the standard link set-up of a session's link, before it opens: a run's own retry
    // interval or count. Called on the session's thread, for every session.
    virtual void PrepareLink(TPBusComm& link);
    // The workflow's own reads and writes with one connected scale (after the capability read
    // when the options ask for it), on the session's thread. Sessions call it at the same time
    // for different scales: it may change only what the session context gives it, and files or
    // results the scales share go through session.prepared. Block counters go through
    // session.status.ShowCount; long loops test session.stopRequested().
    virtual StepResult ScaleSteps(SessionContext& session, const ScaleVisit& visit) = 0;
    // Every taken row's mark once its scale is done (a machine's task records its Result here).
    // Called one scale at a time, in the order the scales end.
    virtual void ScaleFinished(WorkflowContext& context, const ScaleVisit& visit, StatusSink::RowState state);
    // Closing lines after the link is closed: by default the footer with the text of footerKey
    // and the day's log.
    virtual void AfterRun(WorkflowContext& context, const RunSummary& summary);
    // Called from AfterRun when the run's closing work failed after it said why: the run then
    // ends as failed (tessra-cli exits 1) although every scale ended "O".
    void closingFailed() { FSummary.ClosingFailed = true; }
    // Called from BeforeRun when the run is to visit no scale but still close as usual (a
    // program the shop runs before the transfer declined): no link, no marks, then AfterRun.
    // The run then ends as failed.
    void declineRows() { FRowsDeclined = true; }
    // The number of characters of the LFZK character table, for the capability read; on the
    // session's thread.
    virtual int LfzkTableSize(SessionContext& session) const;

private:
    class Sessions;
    friend class Sessions;

    // One session on the run's link, every row in order.
    void walkOneByOne(WorkflowContext& context, TPBusComm::TMode runMode);
    // The rows handed out to sessions of their own.
    void walkInSessions(WorkflowContext& context, bool anySerial, int ipSessions);
    // Serves one taken row with a session's link and capabilities: its lines, its visit, its
    // mark, ScaleFinished and EndScale.
    StatusSink::RowState serveRow(WorkflowContext& context, TPBusComm& link, ScaleCapabilities& capabilities, int row);
    StatusSink::RowState visitScale(SessionContext& session, ScaleReport& report, const ScaleVisit& visit);
    bool runEnded() const;
    void warnNothingTaken(WorkflowContext& context);

    ScaleListSnapshot FList;
    ScaleLoopOptions FOptions;
    RunSummary FSummary;
    std::unique_ptr<std::mutex> FResultMutex;
    bool FParallel = false;
    bool FRowsDeclined = false;
    // The capabilities each scale of a parallel run starts from: those of the scale read last
    // before the run.
    ScaleCapabilities FStartCapabilities;
    // The capabilities of the scale read last in this run, for the run's context at its end.
    std::optional<ScaleCapabilities> FReadLast;
};
