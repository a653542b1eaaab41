#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

class QProcess;

// The simulated scales of the demo: one tessra-scale-sim process per demo scale on UDP, and the
// serial line (two linked pseudo-terminals made by socat) with one tessra-scale-sim process for
// the scales on it. They start with the program and stop (SIGTERM, which saves their state) when
// it ends. Without socat the scales on UDP still start, and failed says why the line is missing.
class DemoSimulators : public QObject
{
    Q_OBJECT
public:
    explicit DemoSimulators(const QString& programFolder, QObject* parent = nullptr);
    ~DemoSimulators() override;

    // tessra-scale-sim: $TESSRA_SCALE_SIM, else beside the program, else in the build tree's
    // simulator folder, else on the PATH. Empty when there is none.
    static QString simulatorPath();

    // Starts every process; false (and failed) when the simulator program is missing.
    bool start();
    void stop();
    // Runs the event loop until every simulator is ready (true), one failed, or the time is up.
    bool waitUntilReady(int timeoutMs);
    int readyCount() const { return FReady; }
    // The simulator processes that are to be ready: the UDP scales' and, with its line, the serial one.
    int count() const { return FExpected; }
    bool serialLine() const { return FSerialLine; }

signals:
    // A simulated scale or the serial line could not start or ended early: the reason.
    void failed(const QString& message);
    void allReady();

private:
    QProcess* startProcess(const QString& program, const QStringList& arguments, const QString& name);
    void startSerialScales();

    QString FProgramFolder;
    QString FSimulator;
    std::vector<std::unique_ptr<QProcess>> FProcesses;
    QProcess* FLineProcess = nullptr; // socat, among FProcesses
    QTimer FLineWait;
    int FLineChecks = 0;
    int FReady = 0;
    int FExpected = 0;
    bool FSerialLine = false;
};
