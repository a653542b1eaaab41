#pragma once

#include "Command.h"
#include "ConsoleInteraction.h"

#include "scalelist/ScaleRow.h"

#include <QString>
#include <QTextStream>

#include <memory>
#include <optional>

class Interaction;
class ProgressSink;
class ScaleListRun;
class StatusSink;
class Workflow;

// What the scale-list commands of tessra-cli share: open the list as the desktop program would,
// run one workflow on the worker thread while its status text is printed, report each row's mark.
namespace ConsoleRun {

// The snapshot of the list file, or nothing after a message on err naming the file.
// leftOutVerb finishes the note for a list of more than 98 scales ("taken", "tested").
std::optional<ScaleListSnapshot> openScaleList(const QString& command, const QString& file, const char* leftOutVerb,
                                               QTextStream& err);

// How a run ended: whether the workflow reported success, and the signal that stopped it (0 for none).
struct Outcome {
    bool ok = false;
    int signal = 0;
};

// The exit code of a run that a signal stopped: 128 + the signal (130 for Ctrl+C).
inline int exitCodeOfSignal(int signal)
{
    return 128 + signal;
}

// Runs the workflow on the worker thread until it ends; Ctrl+C (or SIGTERM) asks it to stop, as
// the desktop program's Cancel does, so the transfer in progress is aborted and the scales are
// let go.
// sessions, when given, is the number of IP scales served at once in this run. Ctrl+C also
// answers a question waiting on the terminal No.
Outcome runToEnd(std::shared_ptr<Workflow> workflow, StatusSink& status, ProgressSink& progress, Interaction& interaction,
                 std::optional<int> sessions = {});

// Runs a scale workflow for a command with the run's choices (answers, sessions). Its status
// text is printed on out as the run goes, each scale's block whole when the scale is done; with
// --quiet only the blocks of the scales that did not end "O" are printed (and the run's other
// lines when it failed), followed by the summary. The mark of every row the run
// takes goes to the error stream ("row 4 (10.0.0.5): E"; with --quiet only the marks that are
// not "O"). Returns the exit code: 0 when every row taken ended "O", 1 when one did not or the
// run failed before, 2 when it took no row, 128 + the signal when one stopped it.
int runScales(const std::shared_ptr<ScaleListRun>& workflow, const RunChoices& choices, const QString& command, Console& console);

} // namespace ConsoleRun
