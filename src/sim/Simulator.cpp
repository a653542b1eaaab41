/*
 * Builds one Node per scale name, each owning its device, fault plan and transcript and the
 * SimulatedScale wrapping them, then binds front ends to them. start() creates the nodes in
 * scaleNames() order. In a fleet it registers each node with the fleet front end on its own
 * address; otherwise it puts them all on the serial bus and gives every --udp endpoint the first
 * scale. finish() tears the front ends down before reading statistics and saving state.
 */
#include "Simulator.h"

#include "FaultPlan.h"
#include "ScaleDevice.h"
#include "SerialFrontEnd.h"
#include "SimSales.h"
#include "SimulatedScale.h"
#include "StateDirectory.h"
#include "Transcript.h"
#include "UdpFleetFrontEnd.h"
#include "UdpFrontEnd.h"

// scale is declared after device and faults, so it is built once both exist and destroyed before
// them. The node lives on the heap, so those references and the transcript pointer survive moves
// of the vector.
struct Simulator::Node {
    Node(const QString& scaleName, const ScaleConfig& config, quint32 seed) : name(scaleName), device(config), faults(seed), scale(device, faults) {}
    QString name;
    ScaleDevice device;
    FaultPlan faults;
    Transcript transcript;
    SimulatedScale scale;
};

Simulator::Simulator(const SimOptions& options) : FOptions(options) {}

Simulator::~Simulator() = default;

QString Simulator::name(int scale) const
{
    return FScales.at(static_cast<size_t>(scale))->name;
}

ScaleDevice& Simulator::device(int scale)
{
    return FScales.at(static_cast<size_t>(scale))->device;
}

SimulatedScale& Simulator::scale(int scale)
{
    return FScales.at(static_cast<size_t>(scale))->scale;
}

bool Simulator::startScale(const QString& name, int index, QString* error)
{
    const ScaleConfig config = FOptions.configOf(name);
    // Seed plus index gives each scale its own fault draws.
    auto node = std::make_unique<Node>(name, config, FOptions.seed + static_cast<quint32>(index));
    // On a serial bus the default number would name every scale of the line.
    node->device.setAnswersDefaultNumber(!FOptions.bus());
    const QString state = FOptions.stateDirectoryOf(name);
    // State is loaded before the sales and the security log; their prepare functions skip the
    // sources when the state directory already holds the files.
    if (!state.isEmpty() && !StateDirectory::load(state, node->device.data(), error))
        return false;
    if (!SimSales::prepare(FOptions, config, state, node->device.data(), error))
        return false;
    if (!SimSales::prepareSecurityLog(FOptions, state, node->device.data(), error))
        return false;
    const QString transcriptPath = FOptions.transcriptPathOf(name);
    if (!transcriptPath.isEmpty()) {
        if (!node->transcript.open(transcriptPath, error))
            return false;
        Transcript* transcript = &node->transcript;
        // Every packet the device accepts is written to this scale's transcript.
        node->device.setAcceptedHandler([transcript](const QByteArray& packet) { transcript->write(packet); });
    }
    FOptions.applyFaults(node->faults, name);
    // On any earlier failure this node is discarded, while scales already started stay in FScales.
    FScales.push_back(std::move(node));
    return true;
}

bool Simulator::start(QString* error)
{
    const QStringList names = FOptions.scaleNames();
    for (int i = 0; i < names.size(); ++i) {
        if (!startScale(names.at(i), i, error))
            return false;
    }
    if (FOptions.isFleet()) {
        FFleetEnd = std::make_unique<UdpFleetFrontEnd>();
        for (size_t i = 0; i < FScales.size(); ++i) {
            Node& node = *FScales[i];
            // The fleet front end is told whether this scale can forge datagrams, that is, whether
            // its fake-ack or stray rate is above zero.
            const bool forges = node.faults.rate(FailureMode::FakeAck) > 0 || node.faults.rate(FailureMode::Stray) > 0;
            if (!FFleetEnd->add(node.scale, FOptions.fleet.at(static_cast<qsizetype>(i)), SimOptions::FleetPort, error, forges, FOptions.strayFrom))
                return false;
        }
        // A fleet gets no bus, --udp or serial front end.
        return true;
    }
    for (const std::unique_ptr<Node>& node : FScales)
        FBus.add(FOptions.configOf(node->name).serialNo, node->scale);
    for (const auto& [address, port] : std::as_const(FOptions.udp)) {
        // Every --udp address serves the first scale only.
        auto frontEnd = std::make_unique<UdpFrontEnd>(FScales.front()->scale);
        if (!frontEnd->listen(address, port, error, FOptions.strayFrom))
            return false;
        FUdpEnds.push_back(std::move(frontEnd));
    }
    if (!FOptions.serialDevice.isEmpty()) {
        FSerialEnd = std::make_unique<SerialFrontEnd>(FBus);
        if (!FSerialEnd->open(FOptions.serialDevice, error))
            return false;
    }
    return true;
}

bool Simulator::finish(QTextStream& report, QString* error)
{
    // The UDP front ends' threads end before the figures are read and the state is saved.
    FUdpEnds.clear();
    FFleetEnd.reset();
    FSerialEnd.reset();
    QStringList failures;
    for (const std::unique_ptr<Node>& node : FScales) {
        const SimulatedScale::Statistics statistics = node->scale.statistics();
        report << "tessra-scale-sim: ";
        if (FOptions.severalScales())
            report << "scale " << node->name << ": ";
        report << "received " << statistics.received << ", dropped " << statistics.dropped << ", refused " << statistics.refused
               << ", corrupted " << statistics.corrupted << ", replies " << statistics.replies << ", fake-acks " << statistics.fakeAcks
               << ", strays " << statistics.strays << Qt::endl;
        const QString state = FOptions.stateDirectoryOf(node->name);
        QString failure;
        // A failed save is collected and the loop goes on, so every scale is reported and every
        // other state is still saved; error ends up empty on success.
        if (!state.isEmpty() && !StateDirectory::save(state, node->device.data(), &failure, FOptions.configOf(node->name).pluClass))
            failures.append(failure);
    }
    *error = failures.join(QLatin1Char('\n'));
    return failures.isEmpty();
}
