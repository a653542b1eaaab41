#pragma once

#include "ScaleConfig.h"

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class FaultPlan;

// The command line of tessra-scale-sim.
//
// A process holds one scale, a bus of scales on one serial line (one per serial number), or a
// fleet (one scale per IPv4 address). Each scale has a name: its serial number, or in a fleet its
// address. The options that describe a scale (its model and its failure modes) apply to every
// scale as "VALUE", or to one as "VALUE@NAME", which replaces the plain value there.
struct SimOptions {
    // One option that describes a scale, as given.
    struct ScaleSetting {
        QString option; // without the dashes: "class", "drop", ...
        QString value;
        QString scale; // the scale's name; empty: every scale
    };

    QList<QPair<QHostAddress, quint16>> udp;
    QString serialDevice;
    // The fleet's addresses, first to last; each is one scale on port FleetPort.
    QList<QHostAddress> fleet;
    // What the plain options make of a scale; configOf() adds a scale's own values.
    ScaleConfig config;
    QString stateDirectory;
    QString transcriptPath;
    // The unread account a scale starts with when its state holds none: raw 128-byte records
    // from a file, then makeSales generated ones.
    QString salesFile;
    int makeSales = 0;
    // The security log page (256 bytes) a scale starts with when its state holds none.
    QString securityLogFile;
    // Where fake acknowledgements and strays come from (null: each scale's address, another port).
    QHostAddress strayFrom;
    quint32 seed = 1;
    // Every scale's serial number: one, or several sharing the serial line (a bus). Empty for a fleet.
    QList<qint32> serialNumbers;
    // In the order given.
    QList<ScaleSetting> scaleSettings;

    static constexpr quint16 FleetPort = 5001;
    // More scales than any scale list holds, few enough for the process's file descriptors.
    static constexpr int MaxFleet = 256;

    bool bus() const { return serialNumbers.size() > 1; }
    bool isFleet() const { return !fleet.isEmpty(); }
    // Whether each scale keeps its state and transcript in files of its own name.
    bool severalScales() const { return bus() || isFleet(); }
    // Every scale's name, in the order of the command line (serial numbers) or of the addresses.
    QStringList scaleNames() const;

    // One scale's model: the plain options, then those given for it. Its serial number is the
    // one given, in a fleet the number of its address.
    ScaleConfig configOf(const QString& scale) const;
    // The failure modes of one scale: the plain options, then those given for it.
    void applyFaults(FaultPlan& plan, const QString& scale) const;
    // Where one scale keeps its state and its transcript: the paths as given for a single scale;
    // for several, the state directory's subdirectory named by the scale and the transcript's file
    // name with "-NAME" before its extension (sim.log gives sim-13.log, sim-127.0.0.2.log).
    QString stateDirectoryOf(const QString& scale) const;
    QString transcriptPathOf(const QString& scale) const;

    // arguments include the program name. Nothing, with the reason in error, when they are wrong.
    static std::optional<SimOptions> parse(const QStringList& arguments, QString* error);
    static QString usage();
};
