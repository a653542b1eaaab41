#pragma once

#include "CommandLine.h"

#include "images/ImageBuildError.h"
#include "images/ImageTarget.h"

#include <QList>
#include <QTextStream>

// The scale facts the image commands take as options, standing in for a capability read:
// --class 1024|5120|nolimit, --kind LS|LP|LB, --message-class 0..3, --message-count N,
// --name-width N, --font-type N, --firmware N (the firmware number), --label-flag 0|1 (the first
// label flag).
QList<CommandOption> imageTargetOptions();

// Applies the options given to target; false (with a message on err) for a bad value.
bool readImageTarget(const CommandLine& line, ImageTarget& target, QTextStream& err);

// The exit code of an image command that a data file stopped: 2 when the file could not be read
// at all (missing, not a regular file, too large, not text), 1 when its contents were refused.
int exitCodeOf(const ImageBuildError& error);
