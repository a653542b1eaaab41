#include "FaultPlan.h"
#include "QuitOnSignal.h"
#include "ScaleDevice.h"
#include "SerialFrontEnd.h"
#include "SimOptions.h"
#include "SimulatedScale.h"
#include "StateDirectory.h"
#include "Transcript.h"
#include "UdpFrontEnd.h"

#include <QCoreApplication>
#include <QTextStream>

#include <memory>
#include <vector>

int main(int argc, char* argv[])
{
    // Qt's own event dispatcher: lighter per serial read than the GLib one.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        out << SimOptions::usage();
        return 0;
    }
    QString error;
    const std::optional<SimOptions> options = SimOptions::parse(arguments, &error);
    if (!options) {
        err << "tessra-scale-sim: " << error << "\n\n" << SimOptions::usage();
        return 2;
    }

    ScaleDevice device(options->config);
    if (!options->stateDirectory.isEmpty() && !StateDirectory::load(options->stateDirectory, device.data(), &error)) {
        err << "tessra-scale-sim: " << error << '\n';
        return 1;
    }
    Transcript transcript;
    if (!options->transcriptPath.isEmpty()) {
        if (!transcript.open(options->transcriptPath, &error)) {
            err << "tessra-scale-sim: " << error << '\n';
            return 1;
        }
        device.setAcceptedHandler([&transcript](const QByteArray& packet) { transcript.write(packet); });
    }
    FaultPlan faults(options->seed);
    faults.setRate(FailureMode::Drop, options->drop);
    faults.setRate(FailureMode::Refuse, options->refuse);
    faults.setRate(FailureMode::Corrupt, options->corrupt);
    faults.setDelayMs(options->delayMs);
    SimulatedScale scale(device, faults);

    std::vector<std::unique_ptr<UdpFrontEnd>> udpEnds;
    for (const auto& [address, port] : options->udp) {
        auto frontEnd = std::make_unique<UdpFrontEnd>(scale);
        if (!frontEnd->listen(address, port, &error)) {
            err << "tessra-scale-sim: " << error << '\n';
            return 1;
        }
        udpEnds.push_back(std::move(frontEnd));
    }
    std::unique_ptr<SerialFrontEnd> serialEnd;
    if (!options->serialDevice.isEmpty()) {
        serialEnd = std::make_unique<SerialFrontEnd>(scale);
        if (!serialEnd->open(options->serialDevice, &error)) {
            err << "tessra-scale-sim: " << error << '\n';
            return 1;
        }
    }

    QuitOnSignal quitOnSignal;
    out << "tessra-scale-sim: ready" << Qt::endl;
    app.exec();

    // The UDP front ends' threads end before the figures are read and the state is saved.
    udpEnds.clear();
    const SimulatedScale::Statistics statistics = scale.statistics();
    err << "tessra-scale-sim: received " << statistics.received << ", dropped " << statistics.dropped << ", refused "
        << statistics.refused << ", corrupted " << statistics.corrupted << ", replies " << statistics.replies << Qt::endl;
    if (!options->stateDirectory.isEmpty() && !StateDirectory::save(options->stateDirectory, device.data(), &error)) {
        err << "tessra-scale-sim: " << error << '\n';
        return 1;
    }
    return 0;
}
