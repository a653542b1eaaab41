/*
 * Runs the command line program as a separate process, with --home and the given home placed
 * before the arguments. It writes input to its standard input and closes it, then waits up to
 * timeoutMs and collects the exit code and both outputs as UTF-8.
 */
#include "CliProcess.h"

#include "TestPaths.h"

#include <QProcess>

CliRun runCli(const QString& home, const QStringList& arguments, int timeoutMs, const QByteArray& input)
{
    QProcess process;
    process.start(QStringLiteral(TESSRA_CLI_PATH), QStringList { QStringLiteral("--home"), home } + arguments);
    process.write(input);
    process.closeWriteChannel();
    CliRun run;
    // On timeout the process is killed and reaped; code stays -1 and out stays empty.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        run.err = QStringLiteral("did not finish");
        return run;
    }
    // A crash yields -1 instead of an exit code.
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
