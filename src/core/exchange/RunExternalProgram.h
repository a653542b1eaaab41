#pragma once

#include "ExchangeSettings.h"

#include <QString>

class StatusLines;
class StopToken;

// The shop's program that makes the PLU files before a workflow: [External Program] App1 before
// "Download PLU", App2 before "Update PLU" and "Update price", when [External Program] Start is set.
enum class ExternalProgramSlot { App1, App2 };

// Runs the program of the slot and waits for its end on the calling (worker) thread; the stored
// text is its command line (the program, then its arguments; quotes group). It runs in its own
// folder (a relative program path is taken from the program folder; a bare name is looked up on
// the PATH and runs in the program folder).
// True when nothing is to be run, or when the program ran to its end (its exit code is shown
// when not 0). False, and the workflow stops before it touches a scale, when:
// - the program cannot be started ("sExecuteError" followed by its name),
// - it crashed (its files cannot be trusted),
// - the run's stop was requested while waiting: the program is ended as well.
bool RunExternalProgram(const ExchangeSettings& settings, ExternalProgramSlot slot, const QString& programFolder,
                        StatusLines& status, const StopToken* stop = nullptr);
