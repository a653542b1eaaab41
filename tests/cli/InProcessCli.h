#pragma once

#include "CliApplication.h"
#include "CliProcess.h"

#include <QStringList>
#include <QTextStream>

// tessra-cli in the test's own process: the command line after the program's name, what it
// printed on each stream and its exit code.
inline CliRun runCliInProcess(const QStringList& arguments)
{
    CliRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.code = runCli(QStringList { QStringLiteral("tessra-cli") } + arguments, out, err);
    return run;
}

// The same for a home folder.
inline CliRun runCliInProcess(const QString& home, const QStringList& arguments)
{
    return runCliInProcess(QStringList { QStringLiteral("--home"), home } + arguments);
}
