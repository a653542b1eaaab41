#pragma once

#include "ConsoleInteraction.h"

#include "scalelist/ScaleRow.h"

#include <QString>
#include <QTextStream>

#include <functional>
#include <memory>
#include <optional>

class Interaction;
class ProgressSink;
class StatusSink;
class TextStatusSink;
class Workflow;

// What the scale-list commands of tessra-cli share: open the list as the desktop program would,
// run one workflow on the worker thread while its status text is printed, report each row's mark.
namespace ConsoleRun {

// The snapshot of the list file, or nothing after a message on err naming the file.
// leftOutVerb finishes the note for a list of more than 98 scales ("taken", "tested").
std::optional<ScaleListSnapshot> openScaleList(const QString& command, const QString& file, const char* leftOutVerb,
                                               QTextStream& err);

// Runs the workflow on the worker thread until it ends; Ctrl+C asks it to stop, as the desktop
// program's Cancel does, so the transfer in progress is aborted and the scales are let go.
// True when the workflow reported success.
bool runToEnd(std::shared_ptr<Workflow> workflow, StatusSink& status, ProgressSink& progress, Interaction& interaction);

// Runs the workflow to its end, printing the status text to out; true when it reported success.
bool run(std::shared_ptr<Workflow> workflow, ConsoleInteraction::Answer answer, TextStatusSink& status, QTextStream& out,
         QTextStream& err);

// "row N (ADDRESS): MARK" on err for every row the predicate takes; returns how many it took.
int printRowMarks(const ScaleListSnapshot& list, const TextStatusSink& status,
                  const std::function<bool(const ScaleRow&)>& take, QTextStream& err);

} // namespace ConsoleRun
