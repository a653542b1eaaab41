#pragma once

#include <QStringList>
#include <QTextStream>

// Runs one tessra-cli command line: "[--home DIR] [--quiet] COMMAND [ARGS...]". The command's
// arguments are parsed against its declarations, the home folder is checked (it must exist,
// unless the command makes it), the program folder is prepared as a first start of the desktop
// program would and its problems are told on err, relative file names are taken in the work
// folder; then the command runs. Returns the exit code (Command.h, ExitCode).
int runCli(QStringList arguments, QTextStream& out, QTextStream& err);
