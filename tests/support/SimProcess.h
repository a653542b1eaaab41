#pragma once

#include "TestPaths.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <memory>

// A tessra-scale-sim process for end-to-end tests: started with the given arguments, ready once
// it says so, stopped with SIGTERM (which saves its state). Every wait is bounded; the process
// is killed if a test leaves it running.
class SimProcess
{
public:
    explicit SimProcess(const QStringList& arguments) : FArguments(arguments) {}

    // A started simulated scale answering on address:5001; null when it did not start.
    static std::unique_ptr<SimProcess> udpScale(const char* address, int serialNo, const char* scaleClass, const char* kind)
    {
        auto scale = std::make_unique<SimProcess>(QStringList { QStringLiteral("--udp"), QStringLiteral("%1:5001").arg(QLatin1String(address)),
                                                                QStringLiteral("--serial-no"), QString::number(serialNo), QStringLiteral("--class"),
                                                                QLatin1String(scaleClass), QStringLiteral("--kind"), QLatin1String(kind) });
        return scale->start() ? std::move(scale) : nullptr;
    }
    ~SimProcess()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(2000);
        }
    }

    bool start()
    {
        FProcess.start(QStringLiteral(TESSRA_SIM_PATH), FArguments);
        if (!FProcess.waitForStarted(5000))
            return false;
        QByteArray output;
        while (!output.contains("ready")) {
            if (!FProcess.waitForReadyRead(5000))
                return false;
            output += FProcess.readAllStandardOutput();
        }
        return true;
    }

    // SIGTERM and wait; the exit code (-1 when it did not end in time or crashed).
    int stop()
    {
        FProcess.terminate();
        if (!FProcess.waitForFinished(5000)) {
            FProcess.kill();
            FProcess.waitForFinished(2000);
            return -1;
        }
        FErrors = FProcess.readAllStandardError();
        return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
    }

    QByteArray errors() const { return FErrors; }

    // A figure of the statistics line printed on exit ("received", "dropped", "refused", ...).
    int statistic(const QString& name) const
    {
        const QRegularExpression pattern(name + QStringLiteral(" (\\d+)"));
        const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(FErrors));
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

private:
    QStringList FArguments;
    QProcess FProcess;
    QByteArray FErrors;
};
