#pragma once

#include "workflow/ScaleWorkflow.h"

class FirmwareImage;

// Writes a new program into the connected scale in hand:
//   1. the update unlock read, when asked (the factory transfer sends it);
//   2. the service step, when the service code is set;
//   3. update mode: enter (the scale restarts into its loader), connect again, enter again;
//   4. "sUpdateProgram..." and the pages from ProgramUpdate::FirstPage on, with a counter;
//   5. "sDisconnect..." and leaving update mode, which restarts the scale with the new program.
// A failure on the way adds its line and fails the scale; a scale left in update mode by a
// failure or a stop takes the whole update again on the next run. On success the scale is no
// longer connected.
namespace ProgramUpdateSteps {

struct Options {
    bool unlock = false;
    bool service = false;
};

StepResult run(SessionContext& session, const ScaleVisit& visit, const FirmwareImage& firmware, Options options);

} // namespace ProgramUpdateSteps
