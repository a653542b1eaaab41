#pragma once

#include "ScaleBus.h"
#include "SimOptions.h"

#include <QString>
#include <QTextStream>

#include <memory>
#include <vector>

class ScaleDevice;
class SerialFrontEnd;
class SimulatedScale;
class UdpFleetFrontEnd;
class UdpFrontEnd;

// What one tessra-scale-sim process runs: its scales, each with its own memory (loaded from its
// state directory), failure modes and transcript, and the front ends that reach them: the --udp
// addresses and the serial line of one scale or of a bus, or one address per scale of a fleet.
// start() before the event loop runs, finish() after it.
class Simulator
{
public:
    explicit Simulator(const SimOptions& options);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Loads the scales' state, opens their transcripts and binds the front ends.
    bool start(QString* error);
    // Stops the front ends (replies still held back are not sent), writes each scale's figures
    // to report and saves each scale's state; false, with every failure in error, when a state
    // could not be saved.
    bool finish(QTextStream& report, QString* error);

    int size() const { return static_cast<int>(FScales.size()); }
    // The scale's name (serial number or address) and parts, in the order of SimOptions::scaleNames().
    QString name(int scale) const;
    ScaleDevice& device(int scale);
    SimulatedScale& scale(int scale);

private:
    struct Node;

    bool startScale(const QString& name, int index, QString* error);

    SimOptions FOptions;
    std::vector<std::unique_ptr<Node>> FScales;
    ScaleBus FBus;
    std::vector<std::unique_ptr<UdpFrontEnd>> FUdpEnds;
    std::unique_ptr<SerialFrontEnd> FSerialEnd;
    std::unique_ptr<UdpFleetFrontEnd> FFleetEnd;
};
