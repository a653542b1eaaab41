#pragma once

#include "TFerrumForm.h"

// The run "Broadcast data" starts for the operator's choice: the one place the desktop program
// makes it. Empty while the program has no broadcast run.
TFerrumForm::BroadcastFactory broadcastRun();
