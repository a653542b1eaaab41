/*
 * Starts and stops the demo's simulated scales as child processes. start() launches one simulator
 * per UDP scale. When socat is found it also launches the serial line, and a timer polls until
 * both link ends exist before starting the single serial simulator. Each simulator's "ready" on
 * standard output raises a shared counter, and allReady fires when that counter reaches count().
 * failed is emitted for a missing simulator, a process that cannot start or ends on its own, or a
 * line that never appears. waitUntilReady blocks in a local event loop on those signals. stop()
 * ends the scales before the line, and marks each process so its exit is not reported as a
 * failure.
 */
#include "DemoSimulators.h"

#include "app/DemoHome.h"
#include "app/LangFormat.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {

constexpr char kSimulator[] = "tessra-scale-sim";
constexpr char kLineMaker[] = "socat";
// The serial line's two ends appear within this many checks of 20 ms.
constexpr int LineCheckInterval = 20;
// 250 checks × 20 ms gives the line about 5 seconds to appear.
constexpr int LineChecks = 250;

} // namespace

DemoSimulators::DemoSimulators(const QString& programFolder, QObject* parent)
    : QObject(parent)
    , FProgramFolder(programFolder)
{
    // Each tick tests both link ends. When both exist, polling stops and the serial simulator
    // starts. After 250 misses polling stops and failed is emitted, and the serial scales never
    // start.
    FLineWait.setInterval(LineCheckInterval);
    connect(&FLineWait, &QTimer::timeout, this, [this] {
        if (QFileInfo::exists(DemoHome::pcLine(FProgramFolder)) && QFileInfo::exists(DemoHome::scaleLine(FProgramFolder))) {
            FLineWait.stop();
            startSerialScales();
        } else if (++FLineChecks >= LineChecks) {
            FLineWait.stop();
            emit failed(LangFormat("sDemoSerialLineFailed", { QString::fromLatin1(kLineMaker) }));
        }
    });
}

DemoSimulators::~DemoSimulators()
{
    stop();
}

QString DemoSimulators::simulatorPath()
{
    // A set variable is final: if it does not name an executable file the result is empty, and the
    // folders and PATH are not searched.
    const QString configured = qEnvironmentVariable("TESSRA_SCALE_SIM");
    if (!configured.isEmpty())
        return QFileInfo(configured).isExecutable() ? configured : QString();
    // The search goes from beside the executable, then ../sim and ../src/sim, and finally PATH.
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& candidate : { here.filePath(QString::fromLatin1(kSimulator)),
                                      here.filePath(QStringLiteral("../sim/") + QString::fromLatin1(kSimulator)),
                                      here.filePath(QStringLiteral("../src/sim/") + QString::fromLatin1(kSimulator)) }) {
        if (QFileInfo(candidate).isExecutable())
            return QDir::cleanPath(candidate);
    }
    return QStandardPaths::findExecutable(QString::fromLatin1(kSimulator));
}

QProcess* DemoSimulators::startProcess(const QString& program, const QStringList& arguments, const QString& name)
{
    // FProcesses owns each process. The returned pointer, and the p captured by the handlers, stay
    // valid until stop() clears that list.
    auto process = std::make_unique<QProcess>();
    QProcess* p = process.get();
    p->setProgram(program);
    p->setArguments(arguments);
    p->setWorkingDirectory(FProgramFolder);
    p->setProcessChannelMode(QProcess::SeparateChannels);
#ifdef Q_OS_LINUX
    // A simulator ends with the program even when the program is killed.
    p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    connect(p, &QProcess::errorOccurred, this, [this, p, name](QProcess::ProcessError error) {
        // Only a failure to start is reported here; other process errors are left to the finished
        // handler.
        if (error == QProcess::FailedToStart)
            emit failed(LangFormat("sDemoSimulatorFailed", { name, p->errorString() }));
    });
    connect(p, &QProcess::finished, this, [this, p, name](int, QProcess::ExitStatus) {
        // The "stopping" property set by stop() tells a requested exit apart from a crash. Any
        // other exit is reported with the process's standard error as the reason.
        if (p->property("stopping").toBool())
            return;
        const QString reason = QString::fromLocal8Bit(p->readAllStandardError()).trimmed();
        emit failed(LangFormat("sDemoSimulatorFailed", { name, reason }));
    });
    p->start();
    FProcesses.push_back(std::move(process));
    return p;
}

bool DemoSimulators::start()
{
    FSimulator = simulatorPath();
    if (FSimulator.isEmpty()) {
        emit failed(LangFormat("sDemoSimulatorMissing", { QString::fromLatin1(kSimulator) }));
        return false;
    }
    const QList<DemoHome::Scale> scales = DemoHome::scales();
    const QString lineMaker = QStandardPaths::findExecutable(QString::fromLatin1(kLineMaker));
    FSerialLine = !lineMaker.isEmpty();
    // One simulator per UDP scale, plus one serial simulator when socat was found.
    FExpected = static_cast<int>(scales.size()) + (FSerialLine ? 1 : 0);
    for (const DemoHome::Scale& scale : scales) {
        QProcess* p = startProcess(FSimulator, DemoHome::simulatorArguments(scale, FProgramFolder), QString::fromLatin1(scale.Address));
        connect(p, &QProcess::readyReadStandardOutput, this, [this, p] {
            // The "ready" property keeps a process from being counted twice, and output that lacks
            // "ready" is discarded.
            if (p->property("ready").toBool() || !p->readAllStandardOutput().contains("ready"))
                return;
            p->setProperty("ready", true);
            if (++FReady == count())
                emit allReady();
        });
    }
    // Without socat the UDP scales keep running: failed is emitted, but start still returns true.
    if (!FSerialLine) {
        emit failed(LangFormat("sDemoSerialLineFailed", { QString::fromLatin1(kLineMaker) }));
        return true;
    }
    // Ends left by a run that was killed would be taken for the new line's.
    for (const QString& end : { DemoHome::pcLine(FProgramFolder), DemoHome::scaleLine(FProgramFolder) })
        QFile::remove(end);
    // Makes the "sim" folder that holds the link ends, in case it is missing.
    QDir(FProgramFolder).mkpath(QFileInfo(DemoHome::pcLine(FProgramFolder)).path());
    FLineProcess = startProcess(lineMaker, DemoHome::serialLineArguments(FProgramFolder), QString::fromLatin1(kLineMaker));
    // The check counter is reset before polling, so a second start gets the full 250 checks.
    FLineChecks = 0;
    FLineWait.start();
    return true;
}

void DemoSimulators::startSerialScales()
{
    QStringList numbers;
    for (const DemoHome::Scale& scale : DemoHome::serialScales())
        numbers.append(QString::fromLatin1(scale.Address));
    // The process is named by its serial numbers joined with commas, and that name appears in
    // failure messages.
    QProcess* p = startProcess(FSimulator, DemoHome::serialSimulatorArguments(FProgramFolder), numbers.join(QLatin1Char(',')));
    connect(p, &QProcess::readyReadStandardOutput, this, [this, p] {
        if (p->property("ready").toBool() || !p->readAllStandardOutput().contains("ready"))
            return;
        p->setProperty("ready", true);
        if (++FReady == count())
            emit allReady();
    });
}

bool DemoSimulators::waitUntilReady(int timeoutMs)
{
    // This returns at once only when every expected simulator is already ready. Before start() has
    // run, FExpected is 0, so it waits the full timeout.
    if (FReady == FExpected && FExpected > 0)
        return true;
    QEventLoop loop;
    bool ready = false;
    const QMetaObject::Connection done = connect(this, &DemoSimulators::allReady, &loop, [&] {
        ready = true;
        loop.quit();
    });
    const QMetaObject::Connection broken = connect(this, &DemoSimulators::failed, &loop, &QEventLoop::quit);
    // The loop ends on allReady, on failed, or after timeoutMs. Only allReady sets ready, so a
    // failure or a timeout returns false.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    disconnect(done);
    disconnect(broken);
    return ready;
}

void DemoSimulators::stop()
{
    FLineWait.stop();
    // The scales first (they save their state), then the line they were on.
    for (const bool line : { false, true }) {
        for (const auto& process : FProcesses) {
            if ((process.get() == FLineProcess) != line || process->state() == QProcess::NotRunning)
                continue;
            process->setProperty("stopping", true);
            // Every process in the group is terminated before any is waited on, so they shut down
            // side by side.
            process->terminate();
        }
        for (const auto& process : FProcesses) {
            if ((process.get() == FLineProcess) != line || process->state() == QProcess::NotRunning)
                continue;
            // Each process gets 3000 ms to exit after terminate, then is killed and given another
            // 1000 ms.
            if (!process->waitForFinished(3000)) {
                process->kill();
                process->waitForFinished(1000);
            }
        }
    }
    // Clearing the list destroys the QProcess objects. The pointer and the ready count are reset
    // so start() can run again.
    FProcesses.clear();
    FLineProcess = nullptr;
    FReady = 0;
}
