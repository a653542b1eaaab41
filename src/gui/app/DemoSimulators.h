#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QProcess;

// The simulated scales of the demo: one tessra-scale-sim process per demo scale, started with
// the program and stopped (SIGTERM, which saves their state) when it ends.
class DemoSimulators : public QObject
{
    Q_OBJECT
public:
    explicit DemoSimulators(const QString& programFolder, QObject* parent = nullptr);
    ~DemoSimulators() override;

    // tessra-scale-sim: $TESSRA_SCALE_SIM, else beside the program, else in the build tree's
    // simulator folder, else on the PATH. Empty when there is none.
    static QString simulatorPath();

    // Starts every scale's process; false (and failed) when the simulator program is missing.
    bool start();
    void stop();
    int readyCount() const { return FReady; }
    int count() const { return static_cast<int>(FProcesses.size()); }

signals:
    // A simulated scale could not start or ended early: the reason, naming its address.
    void failed(const QString& message);
    void allReady();

private:
    QString FProgramFolder;
    std::vector<std::unique_ptr<QProcess>> FProcesses;
    int FReady = 0;
};
