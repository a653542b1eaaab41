/*
 * Runs one simulator process per demo scale and reports through the failed and allReady signals.
 * start finds the program with simulatorPath, then starts a QProcess for each scale; each
 * process's output, errors and exit feed the signals. stop, which the destructor also calls,
 * terminates every process and resets the ready count. A "ready" property on each process keeps it
 * from being counted twice. A "stopping" property tells an intended exit from an early one.
 */
#include "DemoSimulators.h"

#include "app/DemoHome.h"
#include "app/LangFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {

constexpr char kSimulator[] = "tessra-scale-sim";

} // namespace

DemoSimulators::DemoSimulators(const QString& programFolder, QObject* parent)
    : QObject(parent)
    , FProgramFolder(programFolder)
{
}

DemoSimulators::~DemoSimulators()
{
    stop();
}

QString DemoSimulators::simulatorPath()
{
    // A set variable is final: when it names no executable file, the result is empty and no other
    // place is searched.
    const QString configured = qEnvironmentVariable("TESSRA_SCALE_SIM");
    if (!configured.isEmpty())
        return QFileInfo(configured).isExecutable() ? configured : QString();
    const QDir here(QCoreApplication::applicationDirPath());
    // The candidates are relative to the executable's folder and tried in order; the first
    // executable one wins, with its path cleaned.
    for (const QString& candidate : { here.filePath(QString::fromLatin1(kSimulator)),
                                      here.filePath(QStringLiteral("../sim/") + QString::fromLatin1(kSimulator)),
                                      here.filePath(QStringLiteral("../src/sim/") + QString::fromLatin1(kSimulator)) }) {
        if (QFileInfo(candidate).isExecutable())
            return QDir::cleanPath(candidate);
    }
    return QStandardPaths::findExecutable(QString::fromLatin1(kSimulator));
}

bool DemoSimulators::start()
{
    const QString program = simulatorPath();
    if (program.isEmpty()) {
        emit failed(LangFormat("sDemoSimulatorMissing", { QString::fromLatin1(kSimulator) }));
        return false;
    }
    for (const DemoHome::Scale& scale : DemoHome::scales()) {
        auto process = std::make_unique<QProcess>();
        QProcess* p = process.get();
        const QString address = QString::fromLatin1(scale.Address);
        p->setProgram(program);
        p->setArguments(DemoHome::simulatorArguments(scale, FProgramFolder));
        p->setWorkingDirectory(FProgramFolder);
        p->setProcessChannelMode(QProcess::SeparateChannels);
#ifdef Q_OS_LINUX
        // A simulator ends with the program even when the program is killed.
        p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
        // A process counts once: the first output read that holds "ready" marks it and increments
        // FReady. allReady fires when FReady equals the number of processes.
        connect(p, &QProcess::readyReadStandardOutput, this, [this, p] {
            if (p->property("ready").toBool() || !p->readAllStandardOutput().contains("ready"))
                return;
            p->setProperty("ready", true);
            if (++FReady == count())
                emit allReady();
        });
        connect(p, &QProcess::errorOccurred, this, [this, p, address](QProcess::ProcessError error) {
            // Only a failure to start is reported here; a process that exits after starting is
            // reported by the finished handler.
            if (error == QProcess::FailedToStart)
                emit failed(LangFormat("sDemoSimulatorFailed", { address, p->errorString() }));
        });
        connect(p, &QProcess::finished, this, [this, p, address](int, QProcess::ExitStatus) {
            // Exits that follow stop() setting "stopping" are expected and not reported.
            if (p->property("stopping").toBool())
                return;
            // The failure message carries whatever the process wrote to standard error.
            const QString reason = QString::fromLocal8Bit(p->readAllStandardError()).trimmed();
            emit failed(LangFormat("sDemoSimulatorFailed", { address, reason }));
        });
        p->start();
        FProcesses.push_back(std::move(process));
    }
    return true;
}

void DemoSimulators::stop()
{
    // Every process is asked to terminate first and only then waited for, so they shut down in
    // parallel. Each gets up to 3 s to exit, then is killed and given 1 s more.
    for (const auto& process : FProcesses) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->setProperty("stopping", true);
        process->terminate();
    }
    for (const auto& process : FProcesses) {
        if (process->state() != QProcess::NotRunning && !process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(1000);
        }
    }
    // Clearing destroys the QProcess objects, and FReady goes back to 0 so a later start counts
    // from zero.
    FProcesses.clear();
    FReady = 0;
}
