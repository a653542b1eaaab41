#pragma once

#include <QStringList>
#include <QTextStream>

// Runs one tessra-cli command line: "[--home DIR] COMMAND [ARGS...]". The program folder is
// prepared as a first start of the desktop program would before the command runs.
int runCli(QStringList arguments, QTextStream& out, QTextStream& err);
