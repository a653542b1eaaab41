#include "FaultPlan.h"
#include "ScaleBus.h"
#include "ScaleDevice.h"
#include "SerialFrontEnd.h"
#include "SimOptions.h"
#include "SimSales.h"
#include "SimulatedScale.h"
#include "StateDirectory.h"
#include "Transcript.h"
#include "UdpFrontEnd.h"

#include "app/StopSignal.h"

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

    // One scale per serial number; on a bus they share the serial line.
    struct Scale {
        explicit Scale(const ScaleConfig& config, quint32 seed) : device(config), faults(seed), scale(device, faults) {}
        ScaleDevice device;
        FaultPlan faults;
        Transcript transcript;
        SimulatedScale scale;
    };
    std::vector<std::unique_ptr<Scale>> scales;
    ScaleBus bus;
    for (qsizetype i = 0; i < options->serialNumbers.size(); ++i) {
        const qint32 serialNo = options->serialNumbers.at(i);
        ScaleConfig config = options->config;
        config.serialNo = serialNo;
        auto node = std::make_unique<Scale>(config, options->seed + static_cast<quint32>(i));
        node->device.setAnswersDefaultNumber(!options->bus());
        const QString state = options->stateDirectoryOf(serialNo);
        if ((!state.isEmpty() && !StateDirectory::load(state, node->device.data(), &error))
            || !SimSales::prepare(*options, config, state, node->device.data(), &error)) {
            err << "tessra-scale-sim: " << error << '\n';
            return 1;
        }
        const QString transcriptPath = options->transcriptPathOf(serialNo);
        if (!transcriptPath.isEmpty()) {
            if (!node->transcript.open(transcriptPath, &error)) {
                err << "tessra-scale-sim: " << error << '\n';
                return 1;
            }
            Transcript* transcript = &node->transcript;
            node->device.setAcceptedHandler([transcript](const QByteArray& packet) { transcript->write(packet); });
        }
        options->applyFaults(node->faults, serialNo);
        bus.add(serialNo, node->scale);
        scales.push_back(std::move(node));
    }
    SimulatedScale& scale = scales.front()->scale;

    std::vector<std::unique_ptr<UdpFrontEnd>> udpEnds;
    for (const auto& [address, port] : options->udp) {
        auto frontEnd = std::make_unique<UdpFrontEnd>(scale);
        if (!frontEnd->listen(address, port, &error, options->strayFrom)) {
            err << "tessra-scale-sim: " << error << '\n';
            return 1;
        }
        udpEnds.push_back(std::move(frontEnd));
    }
    std::unique_ptr<SerialFrontEnd> serialEnd;
    if (!options->serialDevice.isEmpty()) {
        serialEnd = std::make_unique<SerialFrontEnd>(bus);
        if (!serialEnd->open(options->serialDevice, &error)) {
            err << "tessra-scale-sim: " << error << '\n';
            return 1;
        }
    }

    StopSignal quitOnSignal([] { QCoreApplication::quit(); });
    out << "tessra-scale-sim: ready" << Qt::endl;
    app.exec();

    // The UDP front ends' threads end before the figures are read and the state is saved.
    udpEnds.clear();
    for (qsizetype i = 0; i < options->serialNumbers.size(); ++i) {
        const qint32 serialNo = options->serialNumbers.at(i);
        const Scale& node = *scales[static_cast<size_t>(i)];
        const SimulatedScale::Statistics statistics = node.scale.statistics();
        err << "tessra-scale-sim: ";
        if (options->bus())
            err << "scale " << serialNo << ": ";
        err << "received " << statistics.received << ", dropped " << statistics.dropped << ", refused " << statistics.refused
            << ", corrupted " << statistics.corrupted << ", replies " << statistics.replies << ", fake-acks " << statistics.fakeAcks
            << ", strays " << statistics.strays << Qt::endl;
        const QString state = options->stateDirectoryOf(serialNo);
        if (!state.isEmpty() && !StateDirectory::save(state, node.device.data(), &error)) {
            err << "tessra-scale-sim: " << error << '\n';
            return 1;
        }
    }
    return 0;
}
